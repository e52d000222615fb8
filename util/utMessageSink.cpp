/*
 * Routes messages to the installed sink, or to a built-in one that strips the HTML and prints to
 * standard error. The recording sink instead stores each message and plays back prepared answers.
 * The pointer to the installed sink is shared by the whole process and is read afresh for each
 * message.
 */
#include "util/utMessageSink.h"

#include "util/utAppServices.h"
#include "util/utMessageBox.h"

#include <QRegularExpression>

#include <cstdio>

namespace {
// Not owned: a sink must be uninstalled before it is destroyed, since its destructor does not
// reset this pointer.
utMessageSink* g_sink = nullptr;

// The message texts are HTML; standard error gets them as plain lines.
QString HtmlToPlain(const QString& html)
{
    QString out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype close = html.indexOf(u'>', i + 1);
            if (close < 0) { // not a tag after all
                out += c;
                continue;
            }
            const QString tag = html.mid(i + 1, close - i - 1).trimmed().toLower();
            // Closing h2 and p tags break the line while their opening forms just vanish. The
            // prefix test also accepts a br with a slash or attributes.
            if (tag.startsWith(u"br") || tag == u"hr" || tag.startsWith(u"hr ") || tag == u"/h2" || tag == u"/p")
                out += u'\n';
            i = close;
            continue;
        }
        if (c == u'&') {
            static const struct
            {
                const char16_t* entity;
                char16_t ch;
            } kEntities[] = {{u"&lt;", u'<'},   {u"&gt;", u'>'},    {u"&amp;", u'&'},
                             {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&nbsp;", u' '}};
            bool replaced = false;
            // Decoded characters go straight to the output and are not scanned again, so an
            // escaped ampersand followed by "lt;" stays literal text.
            for (const auto& e : kEntities) {
                const QString entity = QString::fromUtf16(e.entity);
                if (QStringView(html).mid(i).startsWith(entity, Qt::CaseInsensitive)) {
                    out += QChar(e.ch);
                    // The loop's own increment takes the last step: a four-character entity at
                    // index 5 sets i to 8, and scanning resumes at 9.
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += c;
            continue;
        }
        if (c != u'\r')
            out += c;
    }
    // Headings, rules and breaks stacked together read as one blank line.
    static const QRegularExpression kManyBreaks(QStringLiteral("\n{3,}"));
    out.replace(kManyBreaks, QStringLiteral("\n\n"));
    // Write ends the message with its own line break, so trailing ones would show as empty lines.
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// The sink of command-line tools and of every program before it installs its own: standard error, answering IDOK.
class utStandardErrorSink : public utMessageSink
{
public:
    int Show(const QString& text, unsigned, const QString& caption) override
    {
        Write(caption, text);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { Write(GetProductName(), text); }

private:
    static void Write(const QString& caption, const QString& text)
    {
        const QByteArray body = HtmlToPlain(text).toUtf8();
        if (caption.isEmpty())
            std::fprintf(stderr, "%s\n", body.constData());
        else
            std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), body.constData());
        std::fflush(stderr);
    }
};
} // namespace

utMessageSink::~utMessageSink() = default;

void utSetMessageSink(utMessageSink* sink)
{
    g_sink = sink;
}

utMessageSink* utGetMessageSink()
{
    return g_sink;
}

utMessageSink& utCurrentMessageSink()
{
    // Built on first use, so a message sent during static initialisation finds a sink too.
    static utStandardErrorSink standardError;
    return g_sink ? *g_sink : standardError;
}

void utPlainMessageBox(const QString& text)
{
    utCurrentMessageSink().ShowPlain(text);
}

int utRecordingMessageSink::Show(const QString& text, unsigned flags, const QString& caption)
{
    messages.push_back({text, flags, caption, false});
    // With answers IDYES, IDNO the first call returns IDYES, the second IDNO and the third IDOK.
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void utRecordingMessageSink::ShowPlain(const QString& text)
{
    // Takes nothing from the answers, so plain messages do not shift the replies meant for later
    // Show calls.
    messages.push_back({text, MB_OK, QString(), true});
}

int utMessageSink::ShowWithCheck(const QString& text, unsigned flags, const QString& caption,
                                 const QString& /*checkText*/, bool* checked)
{
    // Set before Show, so the caller reads a defined value although no check box was displayed.
    if (checked)
        *checked = false;
    return Show(text, flags, caption);
}

int utRecordingMessageSink::ShowWithCheck(const QString& text, unsigned flags, const QString& caption,
                                          const QString& /*checkText*/, bool* checked)
{
    const int answer = Show(text, flags, caption);
    // Copied into a bool before the erase, because front() of a vector<bool> refers into the
    // vector.
    const bool ticked = !checks.empty() && checks.front();
    if (!checks.empty())
        checks.erase(checks.begin());
    if (checked)
        *checked = ticked;
    return answer;
}
