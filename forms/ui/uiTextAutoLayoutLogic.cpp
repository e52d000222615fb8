/*
 * Keeps the settings of a text, builds a text block from them and recovers them from an existing
 * block. Apply stores the settings in the registry, creates the block, swaps it for the edited one
 * if there is one, records the undo states and selects the result. LoadFromTextBlock goes the
 * other way and accepts both the present stored layout and an older set of parameters. The two are
 * tied by the process-wide EditedTextId: loading or applying sets it, and the next Apply replaces
 * the text it names. Values from the registry or from a block pass through range-checking setters,
 * because the form uses them as indexes.
 */
#include "forms/ui/uiTextAutoLayoutLogic.h"

#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFontInfo.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "util/utUuid.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Both kinds of form use this one section, so they share the font, justification and margin. The
// text height is read and written by the plain form alone.
const QString kSection = QStringLiteral("CreateText");
const QString kFontNameKey = QStringLiteral("FontName");
const QString kFontIndexKey = QStringLiteral("FontIndex");
const QString kSingleLineIndexKey = QStringLiteral("KorvaneFontIndex");
const QString kBoldKey = QStringLiteral("FontBold");
const QString kItalicKey = QStringLiteral("FontItalic");
const QString kJustificationKey = QStringLiteral("Justification");
const QString kSpacingKey = QStringLiteral("Spacing");
const QString kHeightKey = QStringLiteral("TextHeight");

// The form's size defaults: 12 mm, or 1 inch.
constexpr double kDefaultSizeMM = 12.0;
// Sizes are held in the unit of the job, so each unit needs a default of its own.
constexpr double kDefaultSizeInch = 1.0;
constexpr int kMarginCount = 3;     // none, normal, wide
constexpr int kVerticalCount = 3;   // none, space lines, stretch characters
constexpr int kHorizontalCount = 4; // none, stretch spaces, stretch kerning, stretch characters
constexpr int kNormalMargin = 1;

bool InRange(int value, int count)
{
    return value >= 0 && value < count;
}

// A length of an older text: finite and not the "unset" largest double.
bool UsableLength(double v)
{
    // The box corners below are read with DBL_MAX as their default, so this rejects an absent
    // corner as well as an infinite or NaN one.
    return std::isfinite(v) && std::fabs(v) < DBL_MAX;
}

// A parameter read with its default, and added with it when absent (also to an object without parameters).
bool BoolAdded(vcCadObject* object, const QString& name, bool def)
{
    if (object->ParameterExists(name, UTP_BOOL))
        return object->GetBoolParameter(name, def, false);
    // Loading can therefore write to the object. From then on the value is found there and no
    // longer depends on the default of the moment.
    object->SetBoolParameter(name, def);
    return def;
}

double DoubleAdded(vcCadObject* object, const QString& name, double def)
{
    if (object->ParameterExists(name, UTP_DOUBLE))
        return object->GetDoubleParameter(name, def, false);
    object->SetDoubleParameter(name, def);
    return def;
}

// The older text layout of the form: "altd*" parameters, some added with their defaults when absent.
bool LoadOlderParameters(txtBlock* block, txtAutoLayoutData* data, QString* text, bool jobInMM)
{
    data->m_autoLayout = BoolAdded(block, QStringLiteral("altdAutoLayout"), true);
    // A block that does not record its unit is taken to be in the present job's unit and is marked
    // so. It is then converted correctly if it is later loaded in a job of the other unit.
    const bool storedInMM = BoolAdded(block, QStringLiteral("altdUnitsInMM"), jobInMM);
    // Turns stored lengths into the unit of the job: 2 inches in a millimetre job become 2 * 25.4
    // = 50.8. With equal units the factor is 1.
    const double factor = storedInMM == jobInMM ? 1.0 : storedInMM ? uiTextAutoLayoutLogic::kMMToInch : 25.4;
    // The parameter counts radios, not justification values, so the default is converted to a
    // radio index first and the result is converted back by the setter.
    uiTextAutoLayoutLogic::SetJustificationRadio(
        *data, block->GetIntParameter(QStringLiteral("altdJustifyRadioIndex"),
                                      uiTextAutoLayoutLogic::RadioOfJustification(data->m_justification), false));
    const QString fontName = block->GetStringParameter(QStringLiteral("altdFontName"), QString(), false);
    // Without a stored name the font and its kind stay as the caller had them.
    if (!fontName.isEmpty()) {
        data->m_useTrueType = BoolAdded(block, QStringLiteral("altdIsTrueTypeFont"), true);
        data->m_fontName = fontName;
    }
    data->m_bold = block->GetBoolParameter(QStringLiteral("altdFontBold"), false, false);
    data->m_italic = block->GetBoolParameter(QStringLiteral("altdFontItalic"), false, false);
    // The caller's own text is the default, so a block without this parameter leaves it as it was.
    // A null text is allowed.
    const QString stored = block->GetStringParameter(QStringLiteral("altdText"), text ? *text : QString(), false);
    if (text)
        *text = stored;
    const geMatrix3* transform = block->HasTransform() ? &block->GetTransform() : nullptr;
    if (data->m_autoLayout) {
        uiTextAutoLayoutLogic::SetMargin(
            *data, block->GetIntParameter(QStringLiteral("altdSpacingRadioIndex"), data->m_marginSpacing, false));
        uiTextAutoLayoutLogic::SetVerticalConstraint(
            *data, block->GetIntParameter(QStringLiteral("altdVerticalRadioIndex"), data->m_verticalConstraint, false));
        uiTextAutoLayoutLogic::SetHorizontalConstraint(
            *data,
            block->GetIntParameter(QStringLiteral("altdHorizontalRadioIndex"), data->m_horizontalConstraint, false));
        const double x0 = block->GetDoubleParameter(QStringLiteral("altdTextBoxBLC_X"), DBL_MAX, false);
        const double y0 = block->GetDoubleParameter(QStringLiteral("altdTextBoxBLC_Y"), DBL_MAX, false);
        const double x1 = block->GetDoubleParameter(QStringLiteral("altdTextBoxTRC_X"), DBL_MAX, false);
        const double y1 = block->GetDoubleParameter(QStringLiteral("altdTextBoxTRC_Y"), DBL_MAX, false);
        data->m_box.SetInvalid();
        if (UsableLength(x0) && UsableLength(y0) && UsableLength(x1) && UsableLength(y1)) {
            // The corners are scaled to the job's unit first and then moved by the block's
            // transform. A turn can swap which corner is the lower one, so the box is rebuilt by
            // merging: (0,0) and (4,2) turned by 90 degrees give (0,0) and (-2,4), a box 2 wide
            // and 4 high.
            gePoint2 a(x0 * factor, y0 * factor), b(x1 * factor, y1 * factor);
            if (transform) {
                a = *transform * a;
                b = *transform * b;
            }
            data->m_box.Merge(a);
            data->m_box.Merge(b);
        }
        // A box that could not be read gives sizes of 0, which the form does not pass on to
        // RebuildBox.
        data->m_width = data->m_box.IsInvalid() ? 0.0 : data->m_box.XLength();
        data->m_height = data->m_box.IsInvalid() ? 0.0 : data->m_box.YLength();
    } else {
        const double x = DoubleAdded(block, QStringLiteral("altdAnchorPoint_X"), 0.0);
        const double y = DoubleAdded(block, QStringLiteral("altdAnchorPoint_y"), 0.0);
        const double height = DoubleAdded(block, QStringLiteral("altdTextHeight"), data->m_height);
        data->m_anchor.SetInvalid();
        if (UsableLength(x) && UsableLength(y)) {
            data->m_anchor = gePoint2(x * factor, y * factor);
            if (transform)
                data->m_anchor = *transform * data->m_anchor;
        }
        // An unusable height becomes 0. The plain form then keeps its Apply button disabled until
        // a positive height is typed.
        data->m_height = UsableLength(height) ? height * factor : 0.0;
    }
    return true;
}

} // namespace

// --- values of the process ------------------------------------------------------------------------------------

int& uiTextAutoLayoutLogic::TrueTypeIndex()
{
    // -1 stands for no font chosen yet. The font searches treat it as out of range and go on to
    // their defaults.
    static int index = -1;
    return index;
}

int& uiTextAutoLayoutLogic::SingleLineIndex()
{
    static int index = -1;
    return index;
}

UUID& uiTextAutoLayoutLogic::EditedTextId()
{
    // Starts out nil, which Apply takes to mean that a new text is to be made.
    static UUID id{};
    return id;
}

// --- settings -------------------------------------------------------------------------------------------------

uiTextAutoLayoutLogic::uiTextAutoLayoutLogic(vcViewDocument* doc, bool autoLayout)
    : m_doc(doc), m_autoLayout(autoLayout)
{
    settings.m_useTrueType = true;
    settings.m_justification = 0;
    settings.m_autoLayout = autoLayout;
    settings.m_marginSpacing = kNormalMargin;
    settings.m_verticalConstraint = 0;
    settings.m_horizontalConstraint = 0;
    settings.m_anchor = gePoint2(0.0, 0.0);
    // Without a document the sizes are taken as millimetres.
    const double size = !doc || doc->InMM() ? kDefaultSizeMM : kDefaultSizeInch;
    settings.m_width = size;
    settings.m_height = size;
    settings.m_bold = false;
    settings.m_italic = false;
    // Comes last because ReadRegistry uses the values set above as the defaults for missing
    // entries.
    ReadRegistry();
}

// The radios stand in screen order, left, centre, right, while the stored value is 1 for right and
// 2 for centre. Radio 1 therefore gives 2 and radio 2 gives 1; anything else is left.
int uiTextAutoLayoutLogic::JustificationOfRadio(int radio)
{
    switch (radio) {
    case 1:
        return 2; // centre
    case 2:
        return 1; // right
    default:
        return 0;
    }
}

// The same swap backwards. An unknown value gives radio 0, so the result can always index the
// form's three radios.
int uiTextAutoLayoutLogic::RadioOfJustification(int justification)
{
    switch (justification) {
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

void uiTextAutoLayoutLogic::SetJustificationRadio(txtAutoLayoutData& data, int radio)
{
    data.m_justification = JustificationOfRadio(InRange(radio, 3) ? radio : 0);
}

// A margin out of range becomes normal, not none: both -1 and 3 give 1. The two constraint setters
// fall back to 0 instead.
void uiTextAutoLayoutLogic::SetMargin(txtAutoLayoutData& data, int margin)
{
    data.m_marginSpacing = InRange(margin, kMarginCount) ? margin : kNormalMargin;
}

void uiTextAutoLayoutLogic::SetVerticalConstraint(txtAutoLayoutData& data, int constraint)
{
    data.m_verticalConstraint = InRange(constraint, kVerticalCount) ? constraint : 0;
}

// Four values are valid here, so 3 is kept, whereas SetVerticalConstraint turns 3 into 0.
void uiTextAutoLayoutLogic::SetHorizontalConstraint(txtAutoLayoutData& data, int constraint)
{
    data.m_horizontalConstraint = InRange(constraint, kHorizontalCount) ? constraint : 0;
}

// Each read passes the present value as its default, so a missing entry changes nothing. The two
// shared font indexes are read again for each new form, and a stored index replaces a choice that
// was never applied.
void uiTextAutoLayoutLogic::ReadRegistry()
{
    settings.m_fontName = utGetProfileString(kSection, kFontNameKey, settings.m_fontName);
    TrueTypeIndex() = utGetProfileInt(kSection, kFontIndexKey, TrueTypeIndex());
    SingleLineIndex() = utGetProfileInt(kSection, kSingleLineIndexKey, SingleLineIndex());
    // The registry holds the radio index, not the justification value, so both directions go
    // through the conversion.
    SetJustificationRadio(settings,
                          utGetProfileInt(kSection, kJustificationKey, RadioOfJustification(settings.m_justification)));
    SetMargin(settings, utGetProfileInt(kSection, kSpacingKey, settings.m_marginSpacing));
    if (!m_autoLayout) {
        const double height = utGetProfileDouble(kSection, kHeightKey, settings.m_height);
        // Zero, negative, infinite and NaN heights are passed over and the default size stays.
        if (std::isfinite(height) && height > 0.0 && height < DBL_MAX)
            settings.m_height = height;
    }
}

// Must write the same forms that ReadRegistry expects, above all the radio index for the
// justification. The area form leaves the height out because its height belongs to one box and
// would become the default of the next plain text.
void uiTextAutoLayoutLogic::WriteRegistry() const
{
    utWriteProfileString(kSection, kFontNameKey, settings.m_fontName);
    utWriteProfileInt(kSection, kFontIndexKey, TrueTypeIndex());
    utWriteProfileInt(kSection, kSingleLineIndexKey, SingleLineIndex());
    utWriteProfileBool(kSection, kBoldKey, settings.m_bold);
    utWriteProfileBool(kSection, kItalicKey, settings.m_italic);
    utWriteProfileInt(kSection, kJustificationKey, RadioOfJustification(settings.m_justification));
    utWriteProfileInt(kSection, kSpacingKey, settings.m_marginSpacing);
    if (!m_autoLayout)
        utWriteProfileDouble(kSection, kHeightKey, settings.m_height);
}

// --- Aplicar --------------------------------------------------------------------------------------------------

uiTextAutoLayoutLogic::ApplyResult uiTextAutoLayoutLogic::Apply(const QString& text, txtBlock** made)
{
    // Cleared first, so the caller sees null on each early return. It is set only when the block
    // is in its layer.
    if (made)
        *made = nullptr;
    if (!m_doc)
        return ApplyResult::kNoDocument;
    if (text.isEmpty()) {
        utMessageBoxId(kNoTextString, MB_USERICON);
        return ApplyResult::kNoText;
    }
    settings.m_autoLayout = m_autoLayout;
    // Written as a negated comparison so that a NaN height fails too. The area form skips this
    // test, as it needs neither anchor nor typed height.
    if (!m_autoLayout &&
        (!(settings.m_height > 0.0) || !std::isfinite(settings.m_height) || settings.m_anchor.IsInvalid()))
        return ApplyResult::kNotPlaced;
    // The settings are stored before the block is built, so they are remembered even if building
    // it fails.
    WriteRegistry();

    // The pointer owns the block until a layer takes it, so the return for a missing layer frees
    // it.
    std::unique_ptr<txtBlock> block(settings.CreateTextBlock(text));
    if (!block) {
        utMessageBox(QStringLiteral("Failed to create text"), MB_USERICON);
        // Forgets the edited text, so the next Apply starts a new one. The return for a missing
        // layer below keeps the id.
        utUuidCreateNil(&EditedTextId());
        return ApplyResult::kFailed;
    }
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcCadLayer* layer = layers ? layers->GetActiveLayer() : nullptr;
    if (!layer) {
        utMessageBox(QStringLiteral("ERROR: No active layer!"), MB_USERICON);
        return ApplyResult::kNoLayer;
    }
    vcSelectionList* selection = m_doc->GetSelection();
    int undoText = kCreateUndo;
    bool batch = false;
    // If the id no longer finds an object, Apply goes on as if the text were new.
    vcCadObject* old = utUuidIsNil(&EditedTextId()) ? nullptr : layers->FindObjectWithId(EditedTextId());
    if (old) {
        // An edited text stays in the layer it came from. The active layer is only for new texts,
        // though one must exist in both cases.
        if (vcCadLayer* own = layers->GetLayerWithId(old->GetLayerId()))
            layer = own;
        undoText = kEditUndo;
        batch = true;
        // The batch is opened here and closed after the create state, so removing the old text and
        // adding the new one belong to one undo step.
        m_doc->AddUndoState(new umBatchUndoRedoState(kEditUndo, true));
        // The old text leaves the selection before it is deleted; otherwise the selection would
        // keep a pointer to a freed object.
        if (old->IsSelected() && selection)
            selection->Remove(old, false);
        // The delete state is built while the old object is still whole and in its layer, so it
        // has to come before RemoveObject and delete.
        m_doc->AddUndoState(new umVectorDeleteState(kEditUndo, old));
        layers->RemoveObject(old);
        // The new block takes over the id while the old one can still be read. Whatever refers to
        // the text by id, such as EditedTextId, then finds the replacement.
        block->SetId(old->GetId());
        delete old;
    }
    if (!layer->IsVisible())
        layer->SetVisible(true); // announces the change
    // The plain pointer is kept because block is empty after release, while the undo state, the
    // selection and the caller still need the object.
    txtBlock* added = block.get();
    layer->AddObject(block.release(), true);
    m_doc->AddUndoState(new umVectorCreateState(undoText, added));
    if (batch)
        m_doc->AddUndoState(new umBatchUndoRedoState(kEditUndo, false));
    if (selection) {
        selection->Clear();
        selection->Add(added, true, false);
    }
    m_doc->RedrawViews(true);
    // A further Apply now edits this text: applying twice in a row leaves one text, and the
    // results are kCreated and then kEdited.
    EditedTextId() = added->GetId();
    if (made)
        *made = added;
    return old ? ApplyResult::kEdited : ApplyResult::kCreated;
}

// --- loading a text -------------------------------------------------------------------------------------------

bool uiTextAutoLayoutLogic::LoadFromTextBlock(vcCadObject* object, txtAutoLayoutData* data, QString* text)
{
    // Reset first, so a failed load leaves no edited text and the next Apply cannot replace the
    // wrong one.
    utUuidCreateNil(&EditedTextId());
    auto* block = dynamic_cast<txtBlock*>(object);
    if (!block || !data)
        return false;
    // Blocks without the present layout data are read from their older parameters, which applies
    // their transform as well, so the steps further down are not needed for them.
    if (!txtAutoLayoutData::Exists(block)) {
        LoadOlderParameters(block, data, text, InMM());
        EditedTextId() = block->GetId();
        return true;
    }
    if (!data->LoadFromObject(block, text))
        return false;
    EditedTextId() = block->GetId();
    // Settings stored out of range fall back as the form's controls would.
    SetMargin(*data, data->m_marginSpacing);
    SetVerticalConstraint(*data, data->m_verticalConstraint);
    SetHorizontalConstraint(*data, data->m_horizontalConstraint);
    // Going to a radio and back cleans the value: 2 gives radio 1 and then 2 again, while an
    // unknown 5 gives radio 0 and ends as 0.
    SetJustificationRadio(*data, RadioOfJustification(data->m_justification));
    if (!block->HasTransform())
        return true;
    // The settings describe the text before its transform. The box or anchor is moved by it here
    // so that the form shows where the text now stands.
    const geMatrix3& m = block->GetTransform();
    if (data->m_autoLayout) {
        if (!data->m_box.IsInvalid()) {
            const gePoint2 a = m * gePoint2(data->m_box.MinX(), data->m_box.MinY());
            const gePoint2 b = m * gePoint2(data->m_box.MaxX(), data->m_box.MaxY());
            // Both corners must be computed before this line, as they are read from the box that
            // it empties.
            data->m_box.SetInvalid();
            data->m_box.Merge(a);
            data->m_box.Merge(b);
        }
    } else if (!data->m_anchor.IsInvalid()) {
        data->m_anchor = m * data->m_anchor;
        // The new height is the length of a transformed upright line. Subtracting the image of the
        // origin removes any shift: with a scale of 2 and a shift of (10,5), a height of 12 runs
        // from (10,5) to (10,29) and gives 24.
        const gePoint2 o = m * gePoint2(0.0, 0.0);
        const gePoint2 h = m * gePoint2(0.0, data->m_height);
        const double height = std::hypot(h.x - o.x, h.y - o.y);
        // A transform that flattens the line to nothing keeps the stored height.
        if (height > 0.0 && std::isfinite(height))
            data->m_height = height;
    }
    return true;
}

// Resizes the box about its centre: (0,0) to (100,50) with a width of 60 and a height of 20
// becomes (20,15) to (80,35). An invalid box has no centre and stays as it is, and so does the box
// when a size is zero, negative or NaN.
void uiTextAutoLayoutLogic::RebuildBox(double width, double height)
{
    if (!(width > 0.0) || !(height > 0.0) || settings.m_box.IsInvalid())
        return;
    const gePoint2 c = settings.m_box.Centre();
    settings.m_box.SetInvalid();
    settings.m_box.Merge(gePoint2(c.x - width / 2.0, c.y - height / 2.0));
    settings.m_box.Merge(gePoint2(c.x + width / 2.0, c.y + height / 2.0));
}

// The former box is dropped even when the selection offers none, and false then tells the caller
// that the sizes were kept. With a new box both stretch settings go back to none.
bool uiTextAutoLayoutLogic::TakeSelectionBox(vcSelectionList* selection)
{
    settings.m_box.SetInvalid();
    if (selection && !selection->IsEmpty())
        settings.m_box = selection->GetBoundingBox();
    if (settings.m_box.IsInvalid())
        return false;
    settings.m_width = settings.m_box.XLength();
    settings.m_height = settings.m_box.YLength();
    settings.m_verticalConstraint = 0;
    settings.m_horizontalConstraint = 0;
    return true;
}

// --- fonts ----------------------------------------------------------------------------------------------------

int uiTextAutoLayoutLogic::FindTrueTypeFont(const QStringList& items, const QString& name, int stored)
{
    // Matches the beginning of an item without regard to case, and the first match wins, so a name
    // that begins several items finds the one listed first.
    auto startingWith = [&items](const QString& prefix) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(prefix, Qt::CaseInsensitive))
                return i;
        return -1;
    };
    auto fallback = [&] {
        const int standard = startingWith(QLatin1String(kDefaultTrueType));
        return standard >= 0 ? standard : startingWith(QLatin1String(kDefaultTrueTypeStandIn));
    };
    // A given name that is not found goes straight to the default font. The stored index counts
    // only when there is no name, since it may point to a quite different font once the list has
    // changed.
    if (!name.isEmpty()) {
        const int found = startingWith(name);
        return found >= 0 ? found : fallback();
    }
    if (stored >= 0 && stored < items.size())
        return stored;
    // Can still be -1 if neither default font is in the list; the list then shows no choice.
    return fallback();
}

// Unlike the TrueType search this needs the exact name, and a name that is not found falls back on
// the stored index. With three items and a stored index of 2, the name of the second item gives 1
// and an unknown name gives 2. The result is -1 only for an empty list.
int uiTextAutoLayoutLogic::FindSingleLineFont(const QStringList& items, const QString& name, int stored)
{
    int index = stored >= 0 && stored < items.size() ? stored : -1;
    if (const int found = name.isEmpty() ? -1 : int(items.indexOf(name)); found >= 0)
        index = found;
    if (index < 0)
        index = int(items.indexOf(QLatin1String(kDefaultSingleLine)));
    if (index < 0 && !items.isEmpty())
        index = 0;
    return index;
}

QStringList uiTextAutoLayoutLogic::SingleLineFontNames()
{
    QStringList names;
    const txtKorvaneFontList& list = txtKorvaneFontList::Instance();
    // Entries without a name are left out, so a position in the result can differ from the one in
    // the font list. SingleLineIndex counts positions in this result.
    for (int i = 0; i < list.GetCount(); ++i)
        if (const txtKorvaneFontInfo* info = list.GetAt(i); info && !info->name.isEmpty())
            names.append(info->name);
    return names;
}

// --- the selection --------------------------------------------------------------------------------------------

bool GetSelectedTextAutoLayout(vcViewDocument* doc, bool* autoLayout)
{
    // Tells which kind of form suits the selection. The answer in *autoLayout is set only when
    // exactly one text block is selected, and EditedTextId is not touched.
    vcSelectionList* selection = doc ? doc->GetSelection() : nullptr;
    if (!selection || selection->GetCount() != 1)
        return false;
    auto* block = dynamic_cast<txtBlock*>(vcSelectionList::GetAt(selection->GetHeadPosition()));
    if (!block)
        return false;
    bool area = true;
    if (txtAutoLayoutData::Exists(block)) {
        txtAutoLayoutData data;
        // Layout data that cannot be read counts as text in an area, the same default as for older
        // blocks.
        area = data.LoadFromObject(block, nullptr) ? data.m_autoLayout : true;
    } else {
        area = BoolAdded(block, QStringLiteral("altdAutoLayout"), true);
    }
    if (autoLayout)
        *autoLayout = area;
    return true;
}
