/*
 * Draws the job's material as line strips, either as a box or as a cylinder round the rotary axis.
 * Both drawables keep a pointer to the block and read its size on each Draw, first refreshing the
 * cached box and then building the strips from the same block. The strips are computed by methods
 * that need no view, and one shared helper sends them to the view in its current pen colour, so
 * the pen must be set before the helper is called.
 */
#include "machining/mcDrawableMaterialBlock.h"

#include "geometry/y3dGraphicsView.h"
#include "machining/mcMaterialBlock.h"
#include "view3d/y3dGLDrawing.h"

#include <cmath>
#include <numbers>

FW_IMPLEMENT_DYNAMIC(mcDrawableMaterialBlock, y3dDrawable)
FW_IMPLEMENT_DYNAMIC(mcDrawableWrappedMaterialBlock, y3dDrawable)

namespace {

// Each step covers about 7.35 degrees (360 / 49).
constexpr int kCylinderSteps = 49;

// One line strip in the view's pen colour, through the fixed-function drawing when the view has it.
void DrawStrip(y3dGraphicsView* view, const std::vector<gePoint3>& points)
{
    y3dGLDrawing* gl = dynamic_cast<y3dGLDrawing*>(view);
    COLORREF pen = 0;
    // A view without the line drawing interface or without a pen colour draws nothing and reports
    // no error; fewer than two points make no line.
    if (!gl || points.size() < 2 || !view->GetPenColour(&pen))
        return;
    gl->SetColour(uint8_t(GetRValue(pen)), uint8_t(GetGValue(pen)), uint8_t(GetBValue(pen)), 255);
    gl->Begin(y3dGLDrawing::lineStrip);
    for (const gePoint3& p : points)
        gl->Vertex(p);
    gl->End();
}

} // namespace

// --- the flat block ----------------------------------------------------------------------------------------------

mcDrawableMaterialBlock::mcDrawableMaterialBlock(mcMaterialBlock* block) : m_block(block) {}

mcDrawableMaterialBlock::~mcDrawableMaterialBlock() = default;

// Sixteen points give fifteen segments: the twelve edges once each, plus three of the vertical
// edges walked a second time on the way back up. Changing the order of the corners can drop an
// edge or add a diagonal.
std::vector<gePoint3> mcDrawableMaterialBlock::BoxOutlineStrip(const geBox3& box)
{
    if (box.IsInvalid())
        return {};
    // Round the bottom, up one corner, and along the top with a trip down each remaining vertical edge.
    static constexpr int kOrder[16][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1},
                                          {1, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1},
                                          {0, 1, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    std::vector<gePoint3> points;
    points.reserve(16);
    for (const auto& o : kOrder)
        points.emplace_back(o[0] ? box.MaxX() : box.MinX(), o[1] ? box.MaxY() : box.MinY(),
                            o[2] ? box.MaxZ() : box.MinZ());
    return points;
}

bool mcDrawableMaterialBlock::Draw(y3dGraphicsView* view)
{
    if (!view)
        return false;
    // The block changes under the drawable (the job setup forms): the cached box follows what is drawn.
    ComputeBoundingBox();
    if (!m_block || m_block->IsUnset())
        return true;
    view->SetPenColour(m_colour);
    y3dGLDrawing* gl = dynamic_cast<y3dGLDrawing*>(view);
    if (gl)
        gl->SetCapability(y3dGLDrawing::depthTest, true);
    DrawStrip(view, BoxOutlineStrip(m_block->GetBox()));
    // The test is switched off rather than put back to an earlier state, so whatever is drawn next
    // finds it off.
    if (gl)
        gl->SetCapability(y3dGLDrawing::depthTest, false);
    return true;
}

void mcDrawableMaterialBlock::ComputeBoundingBox()
{
    // Without a block the cached box becomes a default one, so no old extent is left behind.
    m_box = m_block ? m_block->GetBox() : geBox3();
}

// --- the wrapped block -------------------------------------------------------------------------------------------

mcDrawableWrappedMaterialBlock::mcDrawableWrappedMaterialBlock(mcMaterialBlock* block, int wrapMode) : m_block(block)
{
    SetWrapMode(wrapMode);
}

mcDrawableWrappedMaterialBlock::~mcDrawableWrappedMaterialBlock() = default;

// The validity is stored with the mode, so a change of mode has to go through here; any mode but 1
// and 2 leaves nothing to draw.
void mcDrawableWrappedMaterialBlock::SetWrapMode(int mode)
{
    m_wrapMode = mode;
    m_valid = mode == 1 || mode == 2;
}

double mcDrawableWrappedMaterialBlock::GetDiameter() const
{
    if (!m_valid || !m_block || m_block->IsUnset() || (m_wrapMode != 1 && m_wrapMode != 2))
        return 0.0;
    // The thickness serves as the radius: a block 2 thick becomes a cylinder of diameter 4.
    return 2.0 * m_block->GetThickness();
}

std::vector<std::vector<gePoint3>> mcDrawableWrappedMaterialBlock::CylinderStrips() const
{
    if (!m_valid || !m_block || m_block->IsUnset())
        return {};
    const geBox3& box = m_block->GetBox();
    const double r = GetDiameter() / 2.0;
    const bool alongY = m_wrapMode == 1;
    const gePoint3 start = alongY ? gePoint3(0, box.MinY(), 0) : gePoint3(box.MinX(), 0, 0);
    const gePoint3 end = alongY ? gePoint3(0, box.MaxY(), 0) : gePoint3(box.MaxX(), 0, 0);
    // The angle runs in the plane across the axis: from +X towards +Z when the axis lies along Y,
    // from +Z towards +Y when it lies along X.
    auto radius = [&](double a) {
        return alongY ? geVector3(r * std::cos(a), 0, r * std::sin(a)) : geVector3(0, r * std::sin(a), r * std::cos(a));
    };
    const double step = 2.0 * std::numbers::pi / kCylinderSteps;
    std::vector<std::vector<gePoint3>> strips;
    strips.reserve(kCylinderSteps);
    for (int i = 0; i < kCylinderSteps; ++i) {
        const geVector3 ra = radius(i * step);
        // In the last step i + 1 is 49, a full turn, so the final strip meets the first and closes
        // the cylinder.
        const geVector3 rb = radius((i + 1) * step);
        // One wedge: out along a spoke, across the rim, along the length at angle b, back across
        // the other rim and in to the axis. The lengthwise line at angle a is missing here because
        // the neighbouring strip draws it as its own b.
        strips.push_back({start, start + ra, start + rb, end + rb, end + ra, end});
    }
    return strips;
}

bool mcDrawableWrappedMaterialBlock::Draw(y3dGraphicsView* view)
{
    if (!view)
        return false;
    if (!m_valid)
        SetWrapMode(m_wrapMode);
    // Done before the exit below, so an invalid or unset block also clears the cached box.
    ComputeBoundingBox();
    if (!m_valid || !m_block || m_block->IsUnset())
        return true;
    view->SetPenColour(m_colour);
    for (const std::vector<gePoint3>& strip : CylinderStrips())
        DrawStrip(view, strip);
    return true;
}

void mcDrawableWrappedMaterialBlock::ComputeBoundingBox()
{
    // Cleared first, so that the early return leaves an empty box and not the one of an earlier
    // block.
    m_box = geBox3();
    if (!m_block || m_block->IsUnset() || !m_valid)
        return;
    double r = GetDiameter() / 2.0;
    if (!(r > 0.0))
        r = m_block->GetThickness();
    const geBox3& box = m_block->GetBox();
    // The validity check above leaves modes 1 and 2, so the else branch is mode 2. With thickness
    // 2 and Y from 0 to 10, mode 1 gives (-2, 0, -2) to (2, 10, 2).
    if (m_wrapMode == 1)
        m_box = geBox3(gePoint3(-r, box.MinY(), -r), gePoint3(r, box.MaxY(), r));
    else
        m_box = geBox3(gePoint3(box.MinX(), -r, -r), gePoint3(box.MaxX(), r, r));
}
