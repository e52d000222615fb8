/*
 * Keeps one glyph in font units and makes scaled characters from it. MakeChar scales a clone of
 * the outline, so the glyph itself stays unchanged and can be used again at another scale.
 * Serialize writes and reads the same fields in the same order behind a version number.
 */
#include "drawing/txtKorvaneChar.h"

#include "drawing/txtChar.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

FW_IMPLEMENT_SERIAL(txtKorvaneChar, fwObject, 1)

txtKorvaneChar::txtKorvaneChar() = default;

txtKorvaneChar::txtKorvaneChar(int code, double advance, vdContourGroup* outline)
    : m_code(code), m_advance(advance), m_outline(outline)
{
}

txtKorvaneChar::~txtKorvaneChar()
{
    delete m_outline;
}

txtChar* txtKorvaneChar::MakeChar(double scale, const QString& description) const
{
    if (scale == 0.0)
        return nullptr;
    vdContourGroup* outline = nullptr;
    if (m_outline) {
        outline = m_outline->Clone();
        if (!outline)
            return nullptr;
        const geMatrix3 m(geVector3(scale, 0, 0), geVector3(0, scale, 0), geVector3(0, 0, 1));
        outline->Transform(m);
    } else {
        // A glyph without strokes gives a character with an empty group, so its advance still
        // counts.
        outline = new vdContourGroup(true);
    }
    return new txtChar(m_code, description, outline, scale * m_advance);
}

void txtKorvaneChar::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_code << m_advance;
        ar.WriteObject(m_outline);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtKorvaneChar::Serialize - wrong version");
    ar >> m_code >> m_advance;
    // Read first, delete after: if the read throws, m_outline still points at a live outline for
    // the destructor.
    vdContourGroup* outline = vcReadOwnedObject<vdContourGroup>(ar, "txtKorvaneChar::Serialize");
    delete m_outline;
    m_outline = outline;
}
