/*
 * Looks up program texts by number in a hash map built from a table embedded in the program's
 * resources. The first lookup registers the resources, reads the file and parses it; later lookups
 * go straight to the finished map. A missing file or a malformed line is reported on stderr and
 * does not stop the program, so the affected numbers come back as unknown.
 */
#include "resources/kfxStringTable.h"

#include <QFile>

#include <charconv>
#include <cstdio>
#include <unordered_map>

// The resources live in a static library: register them explicitly so that the linker keeps them. (The macro
// declares the registration function and must stand outside every namespace.)
static void InitStringTableResource()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// The escapes of the table's text column.
QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to pair with and is kept. Elsewhere it consumes
        // the next character too, so two backslashes and an n give one backslash and an n, not a
        // line feed.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'\\':
            out += u'\\';
            break;
        default: // not an escape: both characters stand as written
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

std::unordered_map<unsigned, QString> LoadTable()
{
    QFile file(QStringLiteral(":/kerfix/strings.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kfxLoadString: the string table is missing from the program's resources\n");
        return {};
    }
    return kfxParseStringTable(file.readAll(), [](qsizetype lineNumber) {
        std::fprintf(stderr, "kfxLoadString: line %lld of the string table is not a numbered string\n",
                     static_cast<long long>(lineNumber));
    });
}

const std::unordered_map<unsigned, QString>& Table()
{
    // Initialised once, even when several threads ask first. The registration has to precede the
    // load, or the resource path would not be found.
    static const std::unordered_map<unsigned, QString> table = [] {
        InitStringTableResource();
        return LoadTable();
    }();
    return table;
}

} // namespace

std::unordered_map<unsigned, QString> kfxParseStringTable(const QByteArray& bytes,
                                                          const std::function<void(qsizetype)>& badLine)
{
    std::unordered_map<unsigned, QString> table;
    const QString all = QString::fromUtf8(bytes);
    qsizetype lineNumber = 0;
    // The lines are views into `all`, which must outlive the loop.
    for (QStringView line : QStringView(all).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        const QByteArray number = tab > 0 ? line.left(tab).toLatin1() : QByteArray();
        unsigned id = 0;
        const auto [end, ec] = std::from_chars(number.constData(), number.constData() + number.size(), id);
        // The whole column must be digits that fit an unsigned: "12a", "-5" and an overflowing
        // number are bad lines, as is a line with no tab or with the tab in front.
        if (number.isEmpty() || ec != std::errc() || end != number.constData() + number.size()) {
            if (badLine)
                badLine(lineNumber);
            continue;
        }
        // The first tab ends the number; further tabs stay in the text.
        table.insert_or_assign(id, Unescape(line.mid(tab + 1)));
    }
    return table;
}

QString kfxLoadString(unsigned id, bool* found)
{
    const auto& table = Table();
    const auto it = table.find(id);
    if (found)
        *found = it != table.end();
    return it != table.end() ? it->second : QString::fromLatin1(kUnknownStringText);
}
