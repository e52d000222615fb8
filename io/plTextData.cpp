/*
 * Holds a table of text lines, each split into fields by one shared separator, with an optional
 * heading line at the front. Lines come in through AddLine, a parameter list or an archive, and
 * are read back as records, field names or joined text. The separator settings must be in place
 * before lines are added, because AddLine splits with the current ones; SetSeparator changes them
 * later and splits the held lines again. The registry keeps just the settings, while parameters
 * and archives keep the lines too. ImportText tidies raw bytes into text and stores nothing.
 */
#include "io/plTextData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwText.h"
#include "resources/kfxStringTable.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

FW_IMPLEMENT_SERIAL(plTextData, fwObject, 1)

namespace {

// The document parameters: the version has the "_pltd" prefix, the rest "_plpld".
const QString kParamVersion = QStringLiteral("_pltdVersion");
// These share the "_plpld" prefix with the plate layout's parameters but none of their full names,
// so both groups fit in one list.
const QString kParamHeadings = QStringLiteral("_plpldFirstLineIsHeadings");
const QString kParamSeparator = QStringLiteral("_plpldSeparator");
const QString kParamCustom = QStringLiteral("_plpldCustomSeparator");
const QString kParamData = QStringLiteral("_plpldData");
// The registry values.
const QString kRegVersion = QStringLiteral("pltdVersion");
const QString kRegHeadings = QStringLiteral("pltdFirstLineIsHeadings");
const QString kRegSeparator = QStringLiteral("pltdSeparator");
const QString kRegCustom = QStringLiteral("pltdCustomSeparator");
constexpr int kUnreadParamVersion = 999;
constexpr int kUnreadRegVersion = -1;
// An import reads pieces of at most this many characters, and no more than this many pieces.
constexpr qsizetype kImportPieceLength = 998;
// With the piece length this caps an import at 1001 * 998 = 998998 characters; text beyond that is
// left out.
constexpr int kImportPieceLimit = 1001;
// The least a line takes in an archive: a class reference word.
constexpr uint64_t kMinLineBytes = 2;

} // namespace

plTextData::plTextData() = default;

plTextData::~plTextData() = default;

int plTextData::GetSeparator(int* custom) const
{
    if (custom)
        *custom = m_customSeparator;
    return m_separatorKind;
}

bool plTextData::SetSeparator(int kind, int custom)
{
    m_separatorKind = kind;
    m_customSeparator = custom;
    for (auto& line : m_lines)
        line->Split(kind, custom);
    return true;
}

int plTextData::GetRecordCount() const
{
    const int n = int(m_lines.size());
    // Without this test an empty table with headings would count -1 records.
    if (n == 0)
        return 0;
    return m_firstLineIsHeadings ? n - 1 : n;
}

bool plTextData::AddLine(const QString& text)
{
    auto line = std::make_unique<plTextLine>(text, m_separatorKind, m_customSeparator);
    // A line that splits into no fields is refused and the table stays as it was.
    if (line->GetFieldCount() == 0)
        return false;
    m_lines.push_back(std::move(line));
    return true;
}

void plTextData::RemoveAll()
{
    m_lines.clear();
}

// The heading line counts as well. Lines of 3, 5 and 2 fields give 5 and 2, an empty table gives 0
// and 0, and either pointer may be null.
void plTextData::GetFieldCountRange(int* max, int* min) const
{
    int most = 0;
    int least = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int n = m_lines[i]->GetFieldCount();
        // The first line sets both values; a minimum started at 0 could never rise.
        most = i == 0 ? n : std::max(most, n);
        least = i == 0 ? n : std::min(least, n);
    }
    if (max)
        *max = most;
    if (min)
        *min = least;
}

QString plTextData::GetRecordField(int record, int field) const
{
    if (record < 0)
        return QString();
    const size_t index = size_t(record) + (m_firstLineIsHeadings ? 1 : 0);
    if (index >= m_lines.size())
        return QString();
    return m_lines[index]->GetField(field);
}

QString plTextData::GetFieldName(int field, unsigned formatId) const
{
    if (m_firstLineIsHeadings && !m_lines.empty() && field >= 0 && field < m_lines.front()->GetFieldCount()) {
        // A blank heading falls through to the generated name, as does a field beyond the end of
        // the heading line.
        const QString heading = m_lines.front()->GetField(field).trimmed();
        if (!heading.isEmpty())
            return heading;
    }
    QString name = kfxLoadString(formatId);
    // The number is put in as given, counted from 0: a format "Field %d" with field 2 gives "Field
    // 2".
    return name.replace(QLatin1String("%d"), QString::number(field));
}

QString plTextData::GetText() const
{
    QString text;
    for (const auto& line : m_lines)
        text += line->GetText() + QLatin1String("\r\n");
    return text;
}

bool plTextData::WriteToParameters(utParameterObject* params) const
{
    if (!params)
        return false;
    QString data;
    // The last line gets its "\n" too, since ReadFromParameters takes only text that ends in one
    // as a line.
    for (const auto& line : m_lines)
        data += line->GetText() + QLatin1Char('\n');
    params->SetInt(kParamVersion, kVersion);
    params->SetBool(kParamHeadings, m_firstLineIsHeadings);
    params->SetInt(kParamSeparator, m_separatorKind);
    params->SetInt(kParamCustom, m_customSeparator);
    params->SetString(kParamData, data);
    return true;
}

bool plTextData::ReadFromParameters(utParameterObject* params)
{
    if (!params || !params->ParameterExists(kParamVersion, UTP_INT))
        return false;
    params->GetInt(kParamVersion, kUnreadParamVersion, true);
    // The settings are read before the text because AddLine below splits with them. The lines read
    // are added behind those already held, so a caller that wants to replace them calls RemoveAll
    // first.
    m_firstLineIsHeadings = params->GetBool(kParamHeadings, m_firstLineIsHeadings, true);
    m_separatorKind = params->GetInt(kParamSeparator, m_separatorKind, true);
    m_customSeparator = params->GetInt(kParamCustom, m_customSeparator, true);
    const QString data = params->GetString(kParamData, QString(), true);
    // Text after the last "\n" is not a line.
    qsizetype start = 0;
    // In "ab\nc\n" the breaks at 2 and 4 give "ab" and "c"; each new search begins at start, just
    // past the last break.
    for (qsizetype at = data.indexOf(QLatin1Char('\n')); at >= 0; at = data.indexOf(QLatin1Char('\n'), start)) {
        AddLine(data.mid(start, at - start));
        start = at + 1;
    }
    return true;
}

void plTextData::WriteToRegistry(const QString& section) const
{
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, kRegVersion, kVersion);
    utWriteProfileBool(section, kRegHeadings, m_firstLineIsHeadings);
    utWriteProfileInt(section, kRegSeparator, m_separatorKind);
    utWriteProfileInt(section, kRegCustom, m_customSeparator);
}

void plTextData::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    utGetProfileInt(section, kRegVersion, kUnreadRegVersion);
    // The members are set directly and held lines are not split again, so the settings are best
    // read before lines are added.
    m_firstLineIsHeadings = utGetProfileBool(section, kRegHeadings, m_firstLineIsHeadings);
    m_separatorKind = utGetProfileInt(section, kRegSeparator, m_separatorKind);
    m_customSeparator = utGetProfileInt(section, kRegCustom, m_customSeparator);
}

// Cuts the text at line breaks and after 998 characters, drops the white space at the end of each
// piece and leaves out pieces that are then empty. A line of 1500 letters comes out as two lines
// of 998 and 502; leading white space is kept.
QString plTextData::ImportText(const QByteArray& bytes)
{
    const QString text = fwDecodeNarrowText(bytes.constData(), bytes.size());
    QString collected;
    qsizetype at = 0;
    for (int pieces = 0; at < text.size() && pieces < kImportPieceLimit; ++pieces) {
        const qsizetype limit = std::min(text.size(), at + kImportPieceLength);
        qsizetype end = at;
        while (end < limit && text[end] != QLatin1Char('\n'))
            ++end;
        if (end < limit)
            ++end; // the line break belongs to the piece
        qsizetype last = end;
        // This also takes off the break itself, "\r\n" or "\n", so each piece kept ends in exactly
        // the one "\r\n" added below.
        while (last > at && text[last - 1].isSpace())
            --last;
        if (last > at)
            collected += text.mid(at, last - at) + QLatin1String("\r\n");
        at = end;
    }
    return collected;
}

void plTextData::Serialize(fwArchive& ar)
{
    // Both branches must keep the same order and widths: version, headings as one byte, separator
    // kind, custom separator, line count, then the lines.
    if (ar.IsStoring()) {
        ar << kVersion << uint8_t(m_firstLineIsHeadings ? 1 : 0) << m_separatorKind << m_customSeparator
           << int32_t(m_lines.size());
        for (const auto& line : m_lines)
            ar.WriteObject(line.get());
        return;
    }
    if (ar.ReadInt32() != kVersion)
        throw fwTextException("plTextData::Serialize - wrong version");
    uint8_t headings = 0;
    ar >> headings;
    m_firstLineIsHeadings = headings != 0;
    m_separatorKind = ar.ReadInt32();
    m_customSeparator = ar.ReadInt32();
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("plTextData::Serialize - invalid line count");
    // Checked before the loop, so that a damaged count is held against the bytes left before any
    // line is read. The count is widened first: 2000000000 * 2 does not fit in 32 bits.
    ar.CheckAvailable(uint64_t(count) * kMinLineBytes);
    for (int32_t i = 0; i < count; ++i) {
        plTextLine* line = ar.ReadObjectOf<plTextLine>();
        // Each line is owned once: a missing line or a second reference to one read before is damage.
        if (!line || !ar.LastObjectWasNew())
            throw fwTextException("plTextData::Serialize - damaged line");
        // The table takes ownership here. AddLine is passed by, so its test for lines without
        // fields does not apply.
        m_lines.emplace_back(line);
    }
}

void plTextData::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("headings"), m_firstLineIsHeadings);
    out.insert(QStringLiteral("separator"), int(m_separatorKind));
    out.insert(QStringLiteral("custom"), int(m_customSeparator));
    QJsonArray lines;
    for (const auto& line : m_lines) {
        QJsonObject l;
        line->Dump(l);
        lines.append(l);
    }
    out.insert(QStringLiteral("lines"), lines);
}
