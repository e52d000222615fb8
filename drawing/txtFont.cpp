/*
 * Holds the metrics common to fonts, writes them as a comma-separated description, reads such text
 * field by field, and streams the font header. The height and the scale belong together: SetHeight
 * derives one from the other, while SetMetrics takes both as given. The cached description is
 * cleared by the metric and style setters, whereas a change made by SetHeight is noticed by
 * comparison on the next request. Both the text and the header carry a version that decides which
 * trailing fields are read.
 */
#include "drawing/txtFont.h"

#include "drawing/txtKerningPairs.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QStringList>

#include <cwchar>
#include <string>

txtFont::txtFont(int32_t kind) : m_kind(kind) {}

txtFont::~txtFont()
{
    // The font owns its kerning pairs.
    delete m_kerningPairs;
}

bool txtFont::SetHeight(double height)
{
    // A height of 0 is accepted and gives scale 0. With a design height of 2048, height 512 gives
    // 0.25; a refused call leaves both values as they were.
    if (height < 0.0 || m_designHeight <= 0.0)
        return false;
    m_height = height;
    m_scale = height / m_designHeight;
    return true;
}

const QString& txtFont::GetCachedDescription()
{
    // SetHeight does not clear the cache, so the height and the scale it was made for are compared
    // here.
    if (m_descriptionCache.isEmpty() || m_cachedHeight != m_height || m_cachedScale != m_scale) {
        m_descriptionCache = GetDescription();
        m_cachedHeight = m_height;
        m_cachedScale = m_scale;
    }
    return m_descriptionCache;
}

void txtFont::SetMetrics(const QString& name, double height, double scale, double ascent, double descent,
                         double designHeight)
{
    InvalidateDescription();
    m_name = name;
    m_height = height;
    m_scale = scale;
    m_ascent = ascent;
    m_descent = descent;
    m_designHeight = designHeight;
}

void txtFont::SetKerningPairs(txtKerningPairs* pairs)
{
    // The font takes over the new pairs and frees the old ones; null leaves it without pairs.
    delete m_kerningPairs;
    m_kerningPairs = pairs;
}

void txtFont::SetStyle(bool styleFlag, int32_t weight, bool vertical)
{
    InvalidateDescription();
    m_styleFlag = styleFlag ? 1 : 0;
    m_weight = weight;
    m_vertical = vertical;
}

QString txtFont::GetBaseDescription() const
{
    QString text = QStringLiteral("3");
    text += QString::asprintf(",%d", int(m_kind));
    text += m_name;
    text += QStringLiteral(",");
    // QString::asprintf writes a decimal point whatever the locale, so a number never brings in a
    // comma that would split the field. The height keeps four decimals.
    text += QString::asprintf(",%4.4f", m_height);
    text += QString::asprintf(",%4.6f,%4.6f,%4.6f,%4.6f", m_scale, m_ascent, m_descent, m_designHeight);
    text += QString::asprintf(",%4.4f", m_sixthFactor);
    text += QString::asprintf(",%d,%d,%d", m_styleFlag ? 1 : 0, int(m_weight), m_vertical ? 1 : 0);
    // The closing comma is needed: NextField accepts a field only when a comma follows it.
    text += QStringLiteral(",");
    return text;
}

namespace {

// Cuts the next field off the text at the next comma; without a comma the field is empty and the rest stays.
bool NextField(QString& rest, QString* field)
{
    const qsizetype comma = rest.indexOf(',');
    if (comma < 0) {
        field->clear();
        return false;
    }
    *field = rest.left(comma);
    rest = rest.mid(comma + 1);
    return true;
}

// The leading numeric part, as the C run-time reads it (C locale); 0 when there is none.
double LeadingDouble(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    wchar_t* end = nullptr;
    return std::wcstod(wide.c_str(), &end);
}

// Text without leading digits gives 0, so an empty field reads as 0 and does not count as missing.
long LeadingLong(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    wchar_t* end = nullptr;
    return std::wcstol(wide.c_str(), &end, 10);
}

} // namespace

bool txtFont::ParseDescription(const QString& description, Description* out)
{
    // Fields are gathered in a local description, and the caller's is written only after the last
    // one was read, so a failure leaves it untouched.
    Description d;
    QString rest = description;
    QString field;
    if (!NextField(rest, &field))
        return false;
    d.version = int32_t(LeadingLong(field));
    if (d.version > 3)
        return false;
    if (!NextField(rest, &field))
        return false;
    d.kind = int32_t(LeadingLong(field));
    if (!NextField(rest, &field))
        return false;
    d.name = field;
    // The order of these pointers is the order of the fields in the text.
    double* doubles[6] = {&d.height, &d.scale, &d.ascent, &d.descent, &d.designHeight, &d.sixthFactor};
    for (double* value : doubles) {
        if (!NextField(rest, &field))
            return false;
        *value = LeadingDouble(field);
    }
    // Version 1 text ends before the style fields, which then keep their defaults, such as weight
    // 400.
    if (d.version >= 2) {
        if (!NextField(rest, &field))
            return false;
        d.styleFlag = LeadingLong(field) != 0;
        if (!NextField(rest, &field))
            return false;
        d.weight = int32_t(LeadingLong(field));
    }
    if (d.version >= 3) {
        if (!NextField(rest, &field))
            return false;
        d.vertical = LeadingLong(field) != 0;
    }
    if (out)
        *out = d;
    return true;
}

bool txtFont::GetDescriptionHeight(const QString& description, double* height)
{
    // The characters of a block share a few descriptions and ask for their heights over and over.
    thread_local QString lastDescription;
    // Each thread has its own last result, so no lock is needed. A failed reading is remembered
    // too.
    thread_local double lastHeight = 0.0;
    thread_local bool lastRead = false;
    if (lastDescription.isNull() || description != lastDescription) {
        Description d;
        lastRead = ParseDescription(description, &d);
        lastHeight = d.height;
        lastDescription = description;
    }
    // On failure the caller's height is not written.
    if (lastRead)
        *height = lastHeight;
    return lastRead;
}

void txtFont::SerializeVersionInfo(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_kind << m_name;
        ar << m_height << m_scale << m_ascent << m_descent << m_designHeight << m_sixthFactor;
        ar.WriteObject(m_kerningPairs);
        ar << m_styleFlag << m_weight << m_vertical;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // The unsigned comparison refuses negative versions along with newer ones: -1 becomes
    // 4294967295, far above 3.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("txtFont::SerializeVersionInfo - wrong version");
    ar >> m_kind >> m_name;
    ar >> m_height >> m_scale >> m_ascent >> m_descent >> m_designHeight >> m_sixthFactor;
    txtKerningPairs* pairs = vcReadOwnedObject<txtKerningPairs>(ar, "txtFont::SerializeVersionInfo");
    SetKerningPairs(pairs);
    // Older headers lack these fields. Without the resets, a font loaded from one would keep the
    // style it had before.
    m_styleFlag = 0;
    m_weight = 400;
    m_vertical = false;
    if (version >= 2)
        ar >> m_styleFlag >> m_weight;
    if (version >= 3)
        ar >> m_vertical;
}
