/*
 * Cuts one line of text into fields at a single separator character and moves the text and its
 * fields to and from an archive. The constructor and Split derive the fields from the text and the
 * separator given then. Serialize stores the finished fields beside the text, so reading them back
 * needs no separator.
 */
#include "io/plTextLine.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

FW_IMPLEMENT_SERIAL(plTextLine, fwObject, 1)

namespace {
// The least a field takes in an archive: an empty 8-bit text is one length byte.
constexpr uint64_t kMinFieldBytes = 1;

// The custom character counts for every kind outside the four fixed ones, so an unknown kind also
// falls back to it.
QChar SeparatorOf(int kind, int custom)
{
    switch (kind) {
    case plSeparatorKind::kComma:
        return QLatin1Char(',');
    case plSeparatorKind::kTab:
        return QLatin1Char('\t');
    case plSeparatorKind::kSemicolon:
        return QLatin1Char(';');
    case plSeparatorKind::kSpace:
        return QLatin1Char(' ');
    default:
        return QChar(char16_t(custom));
    }
}
} // namespace

plTextLine::plTextLine(const QString& text, int separatorKind, int customSeparator) : m_text(text)
{
    Split(separatorKind, customSeparator);
}

bool plTextLine::Split(int separatorKind, int customSeparator)
{
    m_fields.clear();
    if (m_text.isEmpty())
        return true;
    const QChar separator = SeparatorOf(separatorKind, customSeparator);
    qsizetype start = 0;
    // With ',' the text "a,,b," is cut at 1, 2 and 4 into "a", "" and "b"; start ends at 5, the
    // size, so nothing is added after the loop.
    for (qsizetype at = m_text.indexOf(separator); at >= 0; at = m_text.indexOf(separator, start)) {
        m_fields.append(m_text.mid(start, at - start));
        start = at + 1;
    }
    if (start < m_text.size())
        m_fields.append(m_text.mid(start));
    return true;
}

QString plTextLine::GetField(int index) const
{
    if (index < 0 || index >= m_fields.size())
        return QString();
    return m_fields[index];
}

void plTextLine::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_text << int32_t(m_fields.size());
        for (const QString& field : m_fields)
            ar << field;
        return;
    }
    if (ar.ReadInt32() != kVersion)
        throw fwTextException("plTextLine::Serialize - wrong version");
    m_text = ar.ReadString();
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("plTextLine::Serialize - invalid field count");
    // Comes after the negative test, since the cast would turn a negative count into a huge one.
    ar.CheckAvailable(uint64_t(count) * kMinFieldBytes);
    for (int32_t i = 0; i < count; ++i)
        m_fields.append(ar.ReadString());
}

void plTextLine::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("text"), m_text);
    out.insert(QStringLiteral("fields"), QJsonArray::fromStringList(m_fields));
}
