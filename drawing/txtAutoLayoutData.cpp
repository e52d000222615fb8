/*
 * Keeps the settings of a text layout as named parameters on a CAD object and builds a text block
 * from them. SaveToObject and LoadFromObject share one set of keys, and the version key doubles as
 * the sign that an object carries such data. CreateTextBlock makes a font, lays the text out
 * either inside a box or at an anchor point, and stores the settings on the new block, so that
 * they can be loaded from it again later.
 */
#include "drawing/txtAutoLayoutData.h"

#include "drawing/txtBlock.h"
#include "drawing/txtConstraints.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtTtfFont.h"
#include "drawing/vcCadObject.h"
#include "util/utUnits.h"

#include <memory>

namespace {

// These strings are the stored format: renaming one makes the value unreachable in objects saved
// under the old name.
const QString kVersionKey = QStringLiteral("_txtAL_Version");
const QString kInMM = QStringLiteral("_txtAL_InMM");
const QString kUseTtf = QStringLiteral("_txtAL_use_ttf_font");
const QString kFontName = QStringLiteral("_txtAL_font_name");
const QString kBold = QStringLiteral("_txtAL_bold_font");
const QString kItalic = QStringLiteral("_txtAL_italic_font");
const QString kJustify = QStringLiteral("_txtAL_text_justify");
const QString kAutoLayout = QStringLiteral("_txtAL_auto_layout");
const QString kBoxInvalid = QStringLiteral("_txtAL_text_box_invalid");
const QString kBoxMinX = QStringLiteral("_txtAL_text_box_blc_x");
const QString kBoxMinY = QStringLiteral("_txtAL_text_box_blc_y");
const QString kBoxMaxX = QStringLiteral("_txtAL_text_box_trc_x");
const QString kBoxMaxY = QStringLiteral("_txtAL_text_box_trc_y");
const QString kAnchorInvalid = QStringLiteral("_txtAL_text_anchor_invalid");
const QString kAnchorX = QStringLiteral("_txtAL_text_anchor_x");
const QString kAnchorY = QStringLiteral("_txtAL_text_anchor_y");
const QString kMargin = QStringLiteral("_txtAL_margin_spacing");
const QString kVertical = QStringLiteral("_txtAL_vertical_constraint");
const QString kHorizontal = QStringLiteral("_txtAL_horizontal_constraint");
const QString kWidth = QStringLiteral("_txtAL_width");
const QString kHeight = QStringLiteral("_txtAL_height");
const QString kText = QStringLiteral("_txtAL_Text");

constexpr double kMMToInch = 0.03937007874;

} // namespace

bool txtAutoLayoutData::Exists(const vcCadObject* object)
{
    return object && object->ParameterExists(kVersionKey, UTP_INT);
}

// The text is passed in and stored beside the settings. Fails only for a null object.
bool txtAutoLayoutData::SaveToObject(vcCadObject* object, const QString& text) const
{
    if (!object)
        return false;
    object->SetIntParameter(kVersionKey, kVersion);
    // Records the unit in force at saving, which LoadFromObject compares with the current one to
    // decide whether to convert.
    object->SetBoolParameter(kInMM, InMM());
    object->SetBoolParameter(kUseTtf, m_useTrueType);
    object->SetStringParameter(kFontName, m_fontName);
    object->SetBoolParameter(kBold, m_bold);
    object->SetBoolParameter(kItalic, m_italic);
    object->SetIntParameter(kJustify, m_justification);
    object->SetBoolParameter(kAutoLayout, m_autoLayout);
    // The flag is written in both cases, the corners only for a valid box. Corners left on the
    // object from an earlier save are then ignored on loading, because the flag is checked first.
    object->SetBoolParameter(kBoxInvalid, m_box.IsInvalid());
    if (!m_box.IsInvalid()) {
        object->SetDoubleParameter(kBoxMinX, m_box.MinX());
        object->SetDoubleParameter(kBoxMinY, m_box.MinY());
        object->SetDoubleParameter(kBoxMaxX, m_box.MaxX());
        object->SetDoubleParameter(kBoxMaxY, m_box.MaxY());
    }
    object->SetBoolParameter(kAnchorInvalid, m_anchor.IsInvalid());
    if (!m_anchor.IsInvalid()) {
        object->SetDoubleParameter(kAnchorX, m_anchor.x);
        object->SetDoubleParameter(kAnchorY, m_anchor.y);
    }
    object->SetIntParameter(kMargin, m_marginSpacing);
    object->SetIntParameter(kVertical, m_verticalConstraint);
    object->SetIntParameter(kHorizontal, m_horizontalConstraint);
    object->SetDoubleParameter(kWidth, m_width);
    object->SetDoubleParameter(kHeight, m_height);
    object->SetStringParameter(kText, text);
    return true;
}

// Returns false and changes nothing when the version key is absent. Otherwise each setting is read
// with a fallback, mostly the member's present value, so an object holding only some of the keys
// can still be loaded.
bool txtAutoLayoutData::LoadFromObject(vcCadObject* object, QString* text)
{
    if (!Exists(object))
        return false;
    object->GetIntParameter(kVersionKey, kVersion, true);
    m_useTrueType = object->GetBoolParameter(kUseTtf, m_useTrueType, true);
    m_fontName = object->GetStringParameter(kFontName, m_fontName, true);
    m_bold = object->GetBoolParameter(kBold, m_bold, true);
    m_italic = object->GetBoolParameter(kItalic, m_italic, true);
    m_justification = object->GetIntParameter(kJustify, m_justification, true);
    m_autoLayout = object->GetBoolParameter(kAutoLayout, m_autoLayout, true);

    // Copied before the box is invalidated, since its corners serve as fallbacks for missing
    // coordinates.
    const geBox2 previous = m_box;
    m_box.SetInvalid();
    if (!object->GetBoolParameter(kBoxInvalid, false, true)) {
        const double x0 = object->GetDoubleParameter(kBoxMinX, previous.MinX(), true);
        const double y0 = object->GetDoubleParameter(kBoxMinY, previous.MinY(), true);
        const double x1 = object->GetDoubleParameter(kBoxMaxX, previous.MaxX(), true);
        const double y1 = object->GetDoubleParameter(kBoxMaxY, previous.MaxY(), true);
        // Merging two corners into an invalid box rebuilds it from those points alone.
        m_box.Merge(gePoint2(x0, y0));
        m_box.Merge(gePoint2(x1, y1));
    }
    m_anchor.SetInvalid();
    if (!object->GetBoolParameter(kAnchorInvalid, false, true)) {
        const gePoint2 unset;
        m_anchor.x = object->GetDoubleParameter(kAnchorX, unset.x, true);
        m_anchor.y = object->GetDoubleParameter(kAnchorY, unset.y, true);
    }
    m_marginSpacing = object->GetIntParameter(kMargin, m_marginSpacing, true);
    m_verticalConstraint = object->GetIntParameter(kVertical, m_verticalConstraint, true);
    m_horizontalConstraint = object->GetIntParameter(kHorizontal, m_horizontalConstraint, true);
    m_width = object->GetDoubleParameter(kWidth, m_width, true);
    m_height = object->GetDoubleParameter(kHeight, m_height, true);
    // A caller that needs only the settings may pass null for the text.
    const QString stored = object->GetStringParameter(kText, text ? *text : QString(), true);
    if (text)
        *text = stored;

    const bool jobInMM = InMM();
    // If no unit was stored, the job's own is assumed and nothing is converted.
    const bool storedInMM = object->GetBoolParameter(kInMM, jobInMM, true);
    if (storedInMM != jobInMM) {
        // Millimetres loaded into an inch job shrink, so a width of 254 becomes 10; the other way
        // round 10 becomes 254.
        const double factor = storedInMM ? kMMToInch : 25.4;
        m_width *= factor;
        m_height *= factor;
    }
    return true;
}

// Returns a block the caller must own, or null if the text or font name is empty, the font cannot
// be made, or the box or anchor does not suit the chosen mode.
txtBlock* txtAutoLayoutData::CreateTextBlock(const QString& text) const
{
    if (text.isEmpty() || m_fontName.isEmpty())
        return nullptr;
    std::unique_ptr<txtFont> font;
    if (m_useTrueType) {
        txtLogFont logFont;
        logFont.lfHeight = 16;
        logFont.lfWidth = 0;
        logFont.lfWeight = m_bold ? 700 : 400;
        logFont.lfItalic = m_italic ? 1 : 0;
        logFont.lfFaceName = m_fontName;
        auto ttf = std::make_unique<txtTtfFont>(logFont);
        // An invalid font skips the height call and is turned away by the common check below,
        // which also covers the other font type.
        if (!ttf->IsInvalid() && !ttf->SetHeight(10.0))
            return nullptr;
        font = std::move(ttf);
    } else {
        // Both kinds of font start at height 10; the size wanted is applied later, when the block
        // is fitted or placed.
        font.reset(txtKorvaneFontList::Instance().CreateFont(m_fontName, 10.0));
    }
    if (!font || font->IsInvalid())
        return nullptr;
    const bool vertical = font->IsVerticalFont();
    // Text in a vertical font runs downwards, other text to the right.
    const geVector2 direction = vertical ? geVector2(0.0, -1.0) : geVector2(1.0, 0.0);
    auto block = std::make_unique<txtBlock>(text, font.get(), 0.0, 0.0, direction, vertical);
    font.reset();
    if (!block->GetBaseCurve())
        return nullptr;
    if (m_autoLayout) {
        // The box is needed even when width and height are both set, because its centre positions
        // the area.
        if (m_box.IsInvalid() || m_box.XLength() == 0.0 || m_box.YLength() == 0.0)
            return nullptr;
        // A positive width or height replaces that side of the box, about the same centre. With a
        // box from (0, 0) to (10, 4), width 6 and height 0, the area runs from (2, 0) to (8, 4).
        const double w = m_width > 0.0 ? m_width : m_box.XLength();
        const double h = m_height > 0.0 ? m_height : m_box.YLength();
        const gePoint2 c = m_box.Centre();
        const geBox2 area(gePoint2(c.x - w / 2.0, c.y - h / 2.0), gePoint2(c.x + w / 2.0, c.y + h / 2.0));
        const txtConstraints constraints(m_marginSpacing, m_verticalConstraint, m_horizontalConstraint,
                                         m_justification);
        block->FitIntoBox(area, constraints);
    } else if (m_height > 0.0 && !m_anchor.IsInvalid()) {
        block->PlaceAtPoint(m_height, m_anchor, m_justification);
    } else {
        return nullptr;
    }
    SaveToObject(block.get(), text);
    return block.release();
}
