// The job material block in the 3D view: the job's two drawables of the block (a box, and a cylinder for rotary
// jobs), the one that matches the machine shown or hidden, the 3D origin switch, and the wrap parameters that read
// the cylinder when the machine wraps a job of its own.

#include "app/KorvaneCadDoc.h"
#include "geometry/geBox2.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathManager.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewSettings.h"

namespace {

constexpr COLORREF kFlatBlockColour = RGB(160, 200, 160);
constexpr COLORREF kWrappedBlockColour = RGB(200, 200, 200);
constexpr int kWrappedBlockStartMode = 2;

} // namespace

// The document owns both drawables and the 3D list gets plain pointers to them. Both start hidden;
// ShowMaterialBlock, ToggleMaterialBlock and UpdateMaterialDrawables later decide which one is
// seen.
void KorvaneCadDoc::CreateMaterialDrawables()
{
    mcMaterialBlock* block = &mcGetMaterialBlock();
    y3dDrawableList* list = y3dGetDrawableList();
    m_flatMaterial = std::make_unique<mcDrawableMaterialBlock>(block);
    m_flatMaterial->SetColour(kFlatBlockColour);
    list->AddDrawable(m_flatMaterial.get(), false, false);
    m_flatMaterial->SetVisible(false);
    m_wrappedMaterial = std::make_unique<mcDrawableWrappedMaterialBlock>(block, kWrappedBlockStartMode);
    m_wrappedMaterial->SetColour(kWrappedBlockColour);
    list->AddDrawable(m_wrappedMaterial.get(), false, false);
    m_wrappedMaterial->SetVisible(false);
}

void KorvaneCadDoc::DeleteMaterialDrawables()
{
    // Each leaves the 3D list as it goes.
    m_flatMaterial.reset();
    m_wrappedMaterial.reset();
}

void KorvaneCadDoc::DropMaterialDrawableBoxes()
{
    // The block may have changed since they were last measured; a shown drawable is measured again.
    if (m_flatMaterial)
        m_flatMaterial->InvalidateBoundingBox();
    if (m_wrappedMaterial)
        m_wrappedMaterial->InvalidateBoundingBox();
}

// Returns false with the outputs untouched when a pointer is null or the model is not wrapped.
// Otherwise the values come from the job's own Wrap parameters or, if those name no axis, from the
// cylinder drawable. While that cylinder is not valid, twice the block's thickness serves as the
// diameter.
bool KorvaneCadDoc::GetWrapParameters(double* diameter, bool* zOnSurface, bool* alongX, bool* userCanChange,
                                      bool rotaryMachineSelected)
{
    if (!diameter || !zOnSurface || !alongX || !userCanChange || !IsWrappedModel(rotaryMachineSelected))
        return false;
    // A missing axis reads as 0, which leads to the cylinder below. Without a cylinder drawable
    // the job's parameters are used whatever the axis.
    const int axis =
        ParameterExists(QStringLiteral("WrapAxis"), UTP_INT) ? GetInt(QStringLiteral("WrapAxis"), 0, false) : 0;
    if (axis == 1 || axis == 2 || !m_wrappedMaterial) {
        const bool inMM = InMM();
        *diameter = GetDouble(QStringLiteral("WrapDiameter"), 0.0, false);
        *zOnSurface = GetBool(QStringLiteral("WrapZOnSurface"), true, false);
        *alongX = axis == 1;
        *userCanChange = GetBool(QStringLiteral("WrapUserCanChangeParameters"), true, false);
        // The stored diameter may be in the other unit: 2 stored in inches becomes 50.8 in a
        // millimetre job. When WrapInMM is missing, the job's own unit is the default and nothing
        // is converted.
        if (GetBool(QStringLiteral("WrapInMM"), inMM, false) != inMM)
            *diameter *= inMM ? 25.4 : 0.03937007874;
        // Without a positive diameter the job's X length is taken as the circumference, so a
        // length of 314.159 gives a diameter of about 100.
        if (!(*diameter > 0.0)) {
            geBox2 box;
            GetJobBounds(box);
            *diameter = box.XLength() / 3.141592653589793;
        }
        return true;
    }
    // A rotary machine wraps a job without wrap parameters of its own: the cylinder the 3D view shows.
    if (m_wrappedMaterial->IsValid()) {
        *diameter = m_wrappedMaterial->GetDiameter();
        *alongX = m_wrappedMaterial->GetWrapMode() == 1;
    } else {
        *diameter = 2.0 * mcGetMaterialBlock().GetThickness();
        *alongX = GetRotaryWrapMode() == 1;
    }
    *zOnSurface = false;
    *userCanChange = true;
    return true;
}

bool KorvaneCadDoc::IsMaterialBlockShown()
{
    if (!HasMaterialDrawables())
        return false;
    // Only the drawable that matches the present wrap state is asked, so the other one being
    // visible does not count as shown.
    const y3dDrawable* matching = IsWrappedModel(IsRotaryWrapActive())
                                      ? static_cast<y3dDrawable*>(m_wrappedMaterial.get())
                                      : static_cast<y3dDrawable*>(m_flatMaterial.get());
    return matching->IsVisible();
}

// Hides the drawable that does not match the wrap state, without a redraw, and then brings the
// matching one to the wanted state; the caller's redraw flag goes with that second change.
void KorvaneCadDoc::ShowMaterialBlock(bool show, bool redraw)
{
    if (!HasMaterialDrawables())
        return;
    DropMaterialDrawableBoxes();
    const bool wrapped = IsWrappedModel(IsRotaryWrapActive());
    y3dDrawable* matching = wrapped ? static_cast<y3dDrawable*>(m_wrappedMaterial.get()) : m_flatMaterial.get();
    y3dDrawable* other = wrapped ? static_cast<y3dDrawable*>(m_flatMaterial.get()) : m_wrappedMaterial.get();
    other->SetVisible(false, false);
    if (matching->IsVisible() != show)
        matching->SetVisible(show, redraw);
}

void KorvaneCadDoc::ToggleMaterialBlock()
{
    if (!HasMaterialDrawables())
        return;
    DropMaterialDrawableBoxes();
    const bool wrapped = IsWrappedModel(IsRotaryWrapActive());
    y3dDrawable* matching = wrapped ? static_cast<y3dDrawable*>(m_wrappedMaterial.get()) : m_flatMaterial.get();
    y3dDrawable* other = wrapped ? static_cast<y3dDrawable*>(m_flatMaterial.get()) : m_wrappedMaterial.get();
    // The new state is the opposite of the matching drawable's own, whatever the other one shows,
    // and the other ends up hidden either way.
    matching->SetVisible(!matching->IsVisible(), true);
    other->SetVisible(false, true);
}

bool KorvaneCadDoc::Is3dOriginShown() const
{
    return y3dGetViewSettings().drawOrigin;
}

void KorvaneCadDoc::Show3dOrigin(bool show, bool redraw)
{
    // A reference into the view settings, so the assignment below changes the setting itself; an
    // unchanged value returns early and costs no redraw.
    bool& flag = y3dGetViewSettings().drawOrigin;
    if (flag == show)
        return;
    flag = show;
    if (redraw)
        y3dGetDrawableList()->RedrawView();
}

// Brings the drawables in line with the machine after a change: visibility passes from the flat
// block to the cylinder or back, so a block that was hidden stays hidden. No redraw is asked for
// here.
void KorvaneCadDoc::UpdateMaterialDrawables()
{
    if (HasMaterialDrawables()) {
        DropMaterialDrawableBoxes();
        if (IsRotaryWrapActive()) {
            const int axis = GetRotaryWrapMode();
            // Read before the flat block is hidden, because the cylinder takes over its visibility
            // further down.
            const bool flatWasVisible = m_flatMaterial->IsVisible();
            m_flatMaterial->SetVisible(false, false);
            if (!m_wrappedMaterial->IsValid() || m_wrappedMaterial->GetWrapMode() != axis) {
                // The mode is set before GetWrapParameters is called, since that method can read
                // the mode and diameter back from this drawable.
                m_wrappedMaterial->SetWrapMode(axis);
                double diameter = 0.0;
                bool zOnSurface = false;
                bool alongX = false;
                bool userCanChange = true;
                GetWrapParameters(&diameter, &zOnSurface, &alongX, &userCanChange, true);
                // The diameter is passed on only when the job fixes its wrap parameters; if the
                // user may change them, 0.0 goes instead. Should GetWrapParameters return false,
                // the starting values above stand and 0.0 is passed as well.
                SetRotaryWrap(axis, &mcGetMaterialBlock(), userCanChange ? 0.0 : diameter);
            }
            if (flatWasVisible && !m_wrappedMaterial->IsVisible())
                m_wrappedMaterial->SetVisible(true, false);
        } else if (m_wrappedMaterial->IsVisible()) {
            m_wrappedMaterial->SetVisible(false, false);
            m_flatMaterial->SetVisible(true, false);
        }
    }
    // Done even when no drawables exist, as the toolpath extents do not depend on them here.
    mcGetToolpathManager().InvalidateToolpathExtents();
}
