/*
 * Gives the 2D view's tools their common behaviour and manages which tool is current. Most base
 * event handlers do nothing; the class supplies snapping, a coordinate tip at the pointer, mouse
 * capture, status reporting and nudge steps for tools to build on. The tip and the capture are
 * states that last between events and are ended by HideCursorText and ReleaseMouse. The manager
 * owns the tools, finds them by name and deactivates the old one before activating the new.
 * CreateStandardTools adds the select tool first, which makes it the starting tool of an empty
 * manager.
 */
#include "view2d/vcCadTool.h"

#include "drawing/vcCadLayerManager.h"
#include "util/utFormat.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcHandleEditTool.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"
#include "view2d/vcTxtEntryTool.h"
#include "view2d/vcTxtKernTool.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

vcCadTool::vcCadTool(const QString& name, vcViewDocument* doc) : m_name(name), m_doc(doc) {}

vcCadTool::~vcCadTool() = default;

bool vcCadTool::Activate(vcCadViewFrame*)
{
    return true;
}

void vcCadTool::Deactivate(vcCadViewFrame* view)
{
    HideCursorText(view);
}

void vcCadTool::DrawFeedback(vcCadViewFrame*, bool) {}
void vcCadTool::OnUndoRedo(bool) {}
void vcCadTool::OnLButtonDown(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}
void vcCadTool::OnLButtonUp(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}
void vcCadTool::OnRButtonDown(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}
void vcCadTool::OnRButtonUp(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

void vcCadTool::OnMouseMove(vcCadViewFrame*, unsigned, QPoint, gePoint2 world)
{
    ShowStatusPosition(world);
}

void vcCadTool::OnKeyDown(vcCadViewFrame*, unsigned, unsigned, unsigned, QPoint, gePoint2) {}
void vcCadTool::OnLButtonDblClk(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

void vcCadTool::ShowCursorText(vcCadViewFrame* view, QPoint pixel, gePoint2 world)
{
    if (!view || !vcSnapManager::Instance().cursorText || world.IsInvalid())
        return;
    const QString text = QStringLiteral("X:%1\nY:%2").arg(utFormatLength(world.x), utFormatLength(world.y));
    // DrawTip saves the pixels it covers into this image, which is kept only if the tip was drawn.
    // An earlier tip must be hidden first, because its saved pixels are replaced here and could
    // not be restored afterwards.
    auto saved = std::make_unique<QImage>();
    QRect box;
    if (view->DrawTip(text, pixel.x() + m_tipOffset.x(), pixel.y() + m_tipOffset.y(), box, saved.get(), true, 6,
                      RGB(0, 0, 0))) {
        m_tipBackground = std::move(saved);
        m_tipBox = box;
    }
}

// Repeated calls do nothing, as the saved pixels are gone after the first. A null view drops them
// without restoring, which suits a repaint that has already covered the tip.
void vcCadTool::HideCursorText(vcCadViewFrame* view)
{
    if (!m_tipBackground)
        return;
    if (view)
        view->RestoreBackground(*m_tipBackground, m_tipBox);
    m_tipBackground.reset();
}

bool vcCadTool::ShiftHeld(const vcCadViewFrame* view) const
{
    return view && view->GetHost() && (view->GetHost()->Modifiers() & Qt::ShiftModifier);
}

// Combines alignment to the tool's start point, from two overridable hooks, with the snap
// manager's result. The manager wins unless the two fix different axes and can both hold. The
// outputs are written only when the method returns true.
bool vcCadTool::SnapPoint(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped, int* cursor,
                          const gePoint2* reference)
{
    if (!m_snapping || !view || ShiftHeld(view))
        return false;
    const double tol = view->GetPickRadius() / view->GetScale();
    gePoint2 candidate;
    int candidateCursor = 0;
    int alignment = 0; // 1 from the start point's y, 2 from its x
    // The x hook is asked only when the y hook fails, so at most one alignment applies.
    if (SnapToStartPointY(view, raw, candidate)) {
        alignment = 1;
        candidateCursor = kSnapHorizontal;
    } else if (SnapToStartPointX(view, raw, candidate)) {
        alignment = 2;
        candidateCursor = kSnapVertical;
    }
    vcSnapManager& mgr = vcSnapManager::Instance();
    gePoint2 managed;
    int managedCursor = 0;
    const int code = mgr.SnapPoint(raw, managed, tol, &managedCursor, reference);
    if (code == kSnapNone) {
        if (!alignment)
            return false;
        snapped = candidate;
        if (cursor)
            *cursor = candidateCursor;
        return true;
    }
    snapped = managed;
    if (cursor)
        *cursor = managedCursor;
    // The guide fixes y and the alignment fixes x, so both can hold: raw (10.2, 5.1) with start x
    // 10 and a guide at y 5 gives (10, 5). Returning here skips the length rounding, which could
    // move the point off the crossing.
    if (alignment == 2 && (code == kSnapHorizontalGuide || code == kSnapHorizontal)) {
        snapped.x = candidate.x;
        if (cursor)
            *cursor = kSnapGuideCrossing;
        return true;
    }
    if (alignment == 1 && (code == kSnapVerticalGuide || code == kSnapVertical)) {
        snapped.y = candidate.y;
        if (cursor)
            *cursor = kSnapGuideCrossing;
        return true;
    }
    // Rounds the distance from the reference along the snapped direction only, so the point stays
    // on its line. Other kinds of snap keep their exact position.
    if (mgr.roundLengths && reference && !reference->IsInvalid()) {
        const double basis = 3.0 / view->GetScale();
        if (code == kSnapHorizontalGuide || code == kSnapHorizontal) {
            snapped.x = reference->x + vcSnapManager::RoundLength(snapped.x - reference->x, basis);
        } else if (code == kSnapVerticalGuide || code == kSnapVertical) {
            snapped.y = reference->y + vcSnapManager::RoundLength(snapped.y - reference->y, basis);
        } else if (code == kSnapAngle) {
            const double dx = snapped.x - reference->x;
            const double dy = snapped.y - reference->y;
            const double len = std::hypot(dx, dy);
            // Keeps the direction and changes the length: offset (3, 4) has length 5, and if that
            // rounds to 6 the offset becomes (3.6, 4.8). A zero length has no direction and would
            // divide by zero.
            if (len > 0.0) {
                const double r = vcSnapManager::RoundLength(len, basis);
                snapped = gePoint2(reference->x + dx / len * r, reference->y + dy / len * r);
            }
        }
    }
    return true;
}

// The base knows no start point, so a tool without an override gets no alignment on this axis.
bool vcCadTool::SnapToStartPointY(vcCadViewFrame*, const gePoint2&, gePoint2&)
{
    return false;
}

bool vcCadTool::SnapToStartPointX(vcCadViewFrame*, const gePoint2&, gePoint2&)
{
    return false;
}

bool vcCadTool::IsNamed(const QString& name) const
{
    return !name.isEmpty() && name.compare(m_name, Qt::CaseInsensitive) == 0;
}

// The flag is set even without a host, so drag logic that tests it also works without a window.
// Repeated calls reach the host once.
void vcCadTool::CaptureMouse(vcCadViewFrame* view)
{
    if (m_captured)
        return;
    if (view && view->GetHost())
        view->GetHost()->CaptureMouse();
    m_captured = true;
}

void vcCadTool::ReleaseMouse(vcCadViewFrame* view)
{
    if (!m_captured)
        return;
    if (view && view->GetHost())
        view->GetHost()->ReleaseMouse();
    m_captured = false;
}

// One sink serves all tools. It is returned by reference so that a caller can install a function;
// while it is empty, ShowStatusPosition just stores the point.
std::function<void(const gePoint2&)>& vcCadTool::StatusSink()
{
    static std::function<void(const gePoint2&)> sink;
    return sink;
}

void vcCadTool::ShowStatusPosition(const gePoint2& p)
{
    m_status = p;
    if (StatusSink())
        StatusSink()(p);
}

geVector2 vcCadTool::GetNudgeVector(unsigned key, const vcCadViewFrame* view, bool shift, bool ctrl)
{
    if (!view)
        return geVector2(0.0, 0.0);
    // One pick radius in world units, so a nudge looks equally long at any zoom. Radius 5 at scale
    // 2 steps 2.5, with shift 12.5 and with ctrl 0.5; shift wins when both are held.
    double step = view->GetPickRadius() / view->GetScale();
    if (shift)
        step *= 5.0;
    else if (ctrl)
        step /= 5.0;
    switch (key) {
    case kVkLeft: return geVector2(-step, 0.0);
    case kVkUp: return geVector2(0.0, step);
    case kVkRight: return geVector2(step, 0.0);
    case kVkDown: return geVector2(0.0, -step);
    default: return geVector2(0.0, 0.0);
    }
}

vcCadLayerManager* vcCadTool::GetLayerManager() const
{
    return m_doc ? m_doc->GetLayerManager() : nullptr;
}

// --- vcCadToolManager ---------------------------------------------------------------------------------------

vcCadToolManager::~vcCadToolManager() = default;

// Takes ownership of the tool. The first one becomes current without its Activate being called,
// unlike a switch through SetCurrentTool.
void vcCadToolManager::AddTool(vcCadTool* tool)
{
    if (!tool)
        return;
    m_tools.emplace_back(tool);
    if (m_tools.size() == 1)
        m_current = tool;
}

vcCadTool* vcCadToolManager::FindTool(const QString& name) const
{
    for (const auto& tool : m_tools)
        if (tool->IsNamed(name))
            return tool.get();
    return nullptr;
}

bool vcCadToolManager::SetCurrentTool(const QString& name, vcCadViewFrame* view)
{
    // The lookup comes before any deactivation, so an unknown name leaves the current tool
    // untouched. Naming the current tool again deactivates and reactivates it.
    vcCadTool* tool = FindTool(name);
    if (!tool)
        return false;
    if (vcCadTool* leaving = m_current) {
        leaving->Deactivate(view);
        // A tool made current while the old one left (a form it closed gave the select tool back) is left too.
        if (m_current != leaving && m_current)
            m_current->Deactivate(view);
    }
    // Set before Activate, so that code reached from there already finds the new tool current.
    m_current = tool;
    tool->Activate(view);
    return true;
}

void vcCadToolManager::CreateStandardTools(vcViewDocument* doc)
{
    // The tools of later work (shapes, text, tabs, measuring, nesting, trimming) are plain tools
    // of their names until each gets its own class.
    auto plain = [&](const char* name) {
        if (QLatin1String(name) == QLatin1String("vcTextEditTool")) {
            AddTool(new vcTxtKernTool(doc));
            return;
        }
        if (QLatin1String(name) == QLatin1String("vcTxtEntryTool")) {
            AddTool(new vcTxtEntryTool(doc));
            return;
        }
        vcCadTool* drawing = vcCreateDrawingTool(QString::fromLatin1(name), doc);
        // A name the factory does not know still gets a base tool, which can be found and made
        // current but does little more than report the pointer position.
        AddTool(drawing ? drawing : new vcCadTool(QString::fromLatin1(name), doc));
    };
    AddTool(new vcSelectTool(QStringLiteral("vcSelectTool"), doc, false, true));
    AddTool(new vcHandleEditTool(doc));
    for (const char* name : {"vcDrawRectangleTool", "vcDrawEllipseTool", "vcDrawCircleTool",
                             "vcDrawPolygonTool", "vcDrawStarTool", "vcTxtEntryTool", "vcTextEditTool",
                             "vcToolpathTabTool", "vcZoomTool", "vcPanTool", "vcDrawPolylineTool",
                             "vcDrawSmoothPolylineTool"})
        plain(name);
    AddTool(new vcBitmapSelectTool(doc));
    for (const char* name : {"vcMeasureTool", "vcFilletTool", "vcNestTool", "vcTrimTool"})
        plain(name);
}
