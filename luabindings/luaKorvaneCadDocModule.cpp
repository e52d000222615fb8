// The script module "luaKorvaneCadDoc": the class CadDocument, which holds nothing and looks up the open job
// whenever a member is used, so a script may make one at any time.
//
// Exports go through the job's writers, which write beside the target and rename over it only when complete,
// so a failed export keeps the old file. The clipboard members only set the clipboard's text: nothing here runs
// what the clipboard holds.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaNewDocument.h"
#include "luabindings/luaParts.h"
#include "machining/mcMachineData.h"
#include "machining/mcMachineList.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "scripting/luaModuleRegistrar.h"
#include "scripting/luaPostProcessorVariables.h"
#include "strategies/StrategyHost.h"
#include "util/utMessageBox.h"
#include "view2d/vcGuideLine.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
using luabind::object;

// The program's version and build as numbers: major plus minor / 1000.
constexpr double kAppVersion = 5.0 + 504.0 / 1000.0;
// Built like the version above: 5 + 513 / 1000 gives 5.513. A minor number must stay below 1000,
// or it would carry over into the major part.
constexpr double kBuildVersion = 5.0 + 513.0 / 1000.0;
// SetXY_Origin accepts codes from 0 up to this one, so the check relies on CENTRE being the
// greatest origin code. A code added above it would be refused until this constant follows.
constexpr int kLastOriginCode = CENTRE;
// The integer parameter in the job's list that names the wrapped axis. SetWrappedModel writes it,
// WrappingXValues reads it, and ClearWrappedModel and SetXY_Origin delete it to end the wrapping.
const char* const kWrapAxis = "WrapAxis";
// The values stored under WrapAxis. They are kept in the job's parameters, so changing a number
// here would change how stored values are read.
constexpr int kWrapAlongX = 1, kWrapAlongY = 2;
constexpr double kVerticalGuideAngle = 90.0, kHorizontalGuideAngle = 0.0;
constexpr double kMMPerInch = 25.4;
// A point of the new job's bounds lies at (0, 0) within this.
constexpr double kOriginTolerance = 1e-5;

// One pointer for the whole process, shared by all script states. It stays null until
// luaSetNewDocumentRunner is called, and CreateNewDocument tests it before it builds anything.
luaNewDocumentRunner g_newDocumentRunner = nullptr;

// The bound functions take this empty object as their first argument because luabind passes the
// script's object there when a free function is registered as a member.
struct luaKorvaneCadDoc
{
};

bool Exists(const luaKorvaneCadDoc&)
{
    return luaGetOpenDocument() != nullptr;
}
bool InMM(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return doc && doc->InMM();
}
bool InInches(const luaKorvaneCadDoc& d)
{
    // Also true when no job is open, since InMM gives false then; a script has to read Exists to
    // tell an inch job from no job.
    return !InMM(d);
}
object LayerManager(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // Without a job a null pointer is pushed. luaLayerManagerOfJob goes along as the ownership
    // test: it compares an address with the layer manager the job has at that moment.
    return luaPush(L, doc ? doc->GetLayerManager() : nullptr, luaHold::job, {}, &luaLayerManagerOfJob);
}
object Selection(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return luaPush(L, doc ? doc->GetSelection() : nullptr, luaHold::job, {}, &luaSelectionOfJob);
}
geBox2 GetBounds(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // The box goes to the script as it is, even when invalid, while Width, Height, MinX and MinY
    // turn an invalid box into 0.
    return doc ? doc->GetJobBounds() : geBox2();
}
bool Refresh2DView(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return false;
    doc->RedrawView(true);
    return true;
}

object Name(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // No job gives an empty object, which differs from the empty text given for a job that has no
    // path yet.
    if (!doc)
        return object();
    const QString path = doc->GetPathName();
    // completeBaseName drops the folder and only the last suffix, so "/jobs/door.v2.crv" gives
    // "door.v2".
    return object(L, luaString(path.isEmpty() ? QString() : QFileInfo(path).completeBaseName()));
}
// The size and position properties each call this anew, so a script that reads Width and then
// Height asks the job twice and sees any change made in between.
geBox2 JobBox()
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return doc ? doc->GetJobBounds() : geBox2();
}
double Width(const luaKorvaneCadDoc&)
{
    const geBox2 b = JobBox();
    return b.IsInvalid() ? 0.0 : b.XLength();
}
double Height(const luaKorvaneCadDoc&)
{
    const geBox2 b = JobBox();
    return b.IsInvalid() ? 0.0 : b.YLength();
}
double MinX(const luaKorvaneCadDoc&)
{
    const geBox2 b = JobBox();
    // A result of 0 can mean a box that starts at 0 or no valid box at all, so the number alone
    // does not show whether there is a job.
    return b.IsInvalid() ? 0.0 : b.MinX();
}
double MinY(const luaKorvaneCadDoc&)
{
    const geBox2 b = JobBox();
    return b.IsInvalid() ? 0.0 : b.MinY();
}
object DocumentParameters(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // The job returns its list by reference, so the address is taken here; luaParametersOfJob
    // later compares against that same address.
    return luaPush(L, doc ? &doc->GetParameterList() : nullptr, luaHold::job, {}, &luaParametersOfJob);
}
// The process's own list: there with a job and without one.
object PostProcessorParameters(lua_State* L, const luaKorvaneCadDoc&)
{
    return luaPush(L, &luaPostProcessorParameters(), luaHold::process);
}
bool AlwaysFalse(const luaKorvaneCadDoc&)
{
    return false;
}
double AppVersion(const luaKorvaneCadDoc&)
{
    return kAppVersion;
}
double BuildVersion(const luaKorvaneCadDoc&)
{
    return kBuildVersion;
}

// Moves the material's XY origin. The simulation goes (and is made again when there was one), the job is no
// longer wrapped, and the toolpaths' depths are checked against the changed material.
bool SetXY_Origin(const luaKorvaneCadDoc&, int origin, double x, double y)
{
    // The range is checked before the cast to mcMBXYOrigin and before the job is looked up. A bad
    // code therefore shows the message even with no job open, and changes nothing.
    if (origin < 0 || origin > kLastOriginCode) {
        utMessageBox(QStringLiteral("SetXY_Origin - invalid origin point passed"), MB_USERICON);
        return false;
    }
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return false;
    luaNoteChange();
    doc->SetModifiedFlag(true);
    // Read before the delete, because afterwards HasSimulation could no longer tell whether there
    // is one to make again.
    const bool hadSimulation = doc->HasSimulation();
    doc->DeleteSimulation();
    // Only the axis entry is removed; the diameter and the other wrap values stay in the list.
    doc->GetParameterList().DeleteParameter(QString::fromLatin1(kWrapAxis), UTP_INT);
    // The block must have its new origin before the depth check and the new simulation, which both
    // have to work from the moved material.
    mcGetMaterialBlock().SetXYOrigin(mcMBXYOrigin(origin), gePoint2(x, y));
    mcGetToolpathManager().CheckToolpathDepths(/*materialChanged=*/true);
    // The simulation is run by the frame, so a job without a frame is left without one after the
    // move.
    if (hadSimulation && doc->GetFrame())
        doc->GetFrame()->SimulateToolpath();
    if (doc->GetFrame())
        doc->GetFrame()->UpdateStatusBar();
    return true;
}

// The toolpaths simulated first when the job has no simulation; then the 3D view, the toolpath tab in front and
// the toolpath preview form.
void DisplayToolpathPreviewForm(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return;
    luaNoteChange();
    // A simulation that already exists is shown as it is and not run again. Without a frame this
    // step is skipped, and the view, tab and form are still brought up.
    if (!doc->HasSimulation() && doc->GetFrame())
        doc->GetFrame()->SimulateToolpath();
    StrategyHost& host = GetStrategyHost();
    host.Show3dView();
    host.ShowToolpathTab();
    host.ShowToolpathPreviewForm();
}

bool ImportDxfDwg(const luaKorvaneCadDoc&, const std::string& path)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // Refused before luaNoteChange, so a call with no job or an empty path notes no change.
    if (!doc || path.empty())
        return false;
    luaNoteChange();
    return doc->ImportDxfDwg(luaText(path), QString(), nullptr, /*recordUndo=*/true);
}
bool ImportBitmap(const luaKorvaneCadDoc&, const std::string& path)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc || path.empty())
        return false;
    luaNoteChange();
    return doc->ImportBitmap(luaText(path), /*select=*/false);
}
bool ExportSelectionToEps(const luaKorvaneCadDoc&, const std::string& path)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // The tests run from left to right, so the writer is reached only with a job and a path.
    // Unlike the imports, an export notes no change.
    return doc && !path.empty() && doc->ExportSelectionToEps(luaText(path));
}
// Without a selected vector nothing is written (the DXF writer would replace the file with an empty drawing).
bool ExportSelectionToDxf(const luaKorvaneCadDoc&, const std::string& path, double tolerance)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // A NaN or infinite tolerance is refused here, before the writer gets it.
    if (!doc || path.empty() || !std::isfinite(tolerance))
        return false;
    // The caller owns the group that GetSelectedContours returns. The temporary unique_ptr frees
    // it at the end of the condition, as only its being null or not matters here; the export is
    // not given this group.
    if (!std::unique_ptr<vdContourGroup>(doc->GetSelectedContours(nullptr)))
        return false;
    return doc->ExportSelectionToDxf(luaText(path), tolerance);
}

// The clipboard of a program with windows; null in a process without them.
QClipboard* Clipboard()
{
    // QGuiApplication::clipboard needs a QGuiApplication. The cast gives null for a plain
    // QCoreApplication and also when no application object exists, so callers need just one null
    // test.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
bool ClearClipboard(const luaKorvaneCadDoc&)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    return true;
}
bool CopyToClipboard(const luaKorvaneCadDoc&, const object& text)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    // The type is tested first so that object_cast runs only on a real string. Any other value,
    // such as nil, a table or the number 12, counts as empty text and is not converted.
    const std::string value =
        luabind::type(text) == LUA_TSTRING ? luabind::object_cast<std::string>(text) : std::string();
    // Empty text clears the clipboard rather than leaving the earlier content there, and the false
    // result tells the script that no text was put on it.
    if (value.empty()) {
        clipboard->clear();
        return false;
    }
    clipboard->setText(luaText(value));
    return true;
}

// The overload for a call with no argument. It acts as CopyToClipboard does for nil: the clipboard
// is cleared and the result is false.
bool CopyNothingToClipboard(const luaKorvaneCadDoc&)
{
    if (QClipboard* clipboard = Clipboard())
        clipboard->clear();
    return false;
}

bool RotaryMachineSelected()
{
    // No selected machine counts as one without rotary support.
    const mcMachineData* machine = mcGetMachineList().GetSelectedMachine();
    return machine && machine->SupportsRotary();
}
// Accepts a null job and gives false for it, which lets WrappingXValues and WrapZOnSurface call it
// before any null test of their own.
bool IsWrapped(KorvaneCadDoc* doc)
{
    return doc && doc->IsWrappedModel(RotaryMachineSelected());
}
bool IsWrappedModel(const luaKorvaneCadDoc&)
{
    return IsWrapped(luaGetOpenDocument());
}
// The wrap diameter in the job's units; for a job that is not wrapped twice the material's Z range.
double GetWrapDiameter(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return 0.0;
    if (IsWrapped(doc)) {
        double diameter = doc->GetDouble(QStringLiteral("WrapDiameter"), 0.0, false);
        const bool inMM = doc->InMM();
        // The diameter was stored in the units named by WrapInMM. A stored 2 inches read in a
        // metric job gives 2 * 25.4 = 50.8, and a stored 50.8 mm read in an inch job gives 2. When
        // WrapInMM is missing the job's own unit is the default, so nothing is converted.
        if (doc->GetBool(QStringLiteral("WrapInMM"), inMM, false) != inMM)
            diameter = inMM ? diameter * kMMPerInch : diameter / kMMPerInch;
        return diameter;
    }
    const mcMaterialBlock& block = mcGetMaterialBlock();
    // The thickness is taken as a radius: a block 50 thick gives 100. An unset block gives 0.
    return block.IsUnset() ? 0.0 : 2.0 * block.GetThickness();
}
bool WrappingXValues(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // X is the answer for a flat job and for no job, so true does not mean that the job is
    // wrapped.
    if (!IsWrapped(doc))
        return true;
    // Only the stored value 2 means Y; a missing entry or any other number counts as X.
    return doc->GetInt(QString::fromLatin1(kWrapAxis), kWrapAlongX, false) != kWrapAlongY;
}
bool WrapZOnSurface(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // A wrapped job without this entry counts as having Z on the surface, while a job that is not
    // wrapped always gives false.
    return IsWrapped(doc) && doc->GetBool(QStringLiteral("WrapZOnSurface"), true, false);
}
void SetWrappedModel(const luaKorvaneCadDoc&, double diameter, bool zOnSurface, bool alongX, bool userCanChange)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return;
    // Checked before the first write, so a bad diameter cannot leave half of the wrap values
    // changed; 0 is accepted. With no job open the function has already returned, and no error is
    // thrown.
    if (!std::isfinite(diameter) || diameter < 0.0)
        throw luaBindingError("SetWrappedModel: the diameter must be a number not below 0");
    doc->SetInt(QString::fromLatin1(kWrapAxis), alongX ? kWrapAlongX : kWrapAlongY);
    doc->SetDouble(QStringLiteral("WrapDiameter"), diameter);
    // Records the unit the diameter was given in, so that GetWrapDiameter can still convert it if
    // the job's units differ later.
    doc->SetBool(QStringLiteral("WrapInMM"), doc->InMM());
    doc->SetBool(QStringLiteral("WrapZOnSurface"), zOnSurface);
    doc->SetBool(QStringLiteral("WrapUserCanChangeParameters"), userCanChange);
}
void ClearWrappedModel(const luaKorvaneCadDoc&)
{
    // Deleting the axis is enough to end the wrapping. The other wrap values stay until
    // SetWrappedModel writes over them.
    if (KorvaneCadDoc* doc = luaGetOpenDocument())
        doc->GetParameterList().DeleteParameter(QString::fromLatin1(kWrapAxis), UTP_INT);
}

// The guide is given as a point on the line and an angle. Both callers pass a fixed angle, so only
// the position needs the finite test.
void AddGuide(double x, double y, double angle, bool locked)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    vcGuideLineManager* guides = doc ? doc->GetGuideManager() : nullptr;
    if (!guides)
        return;
    if (!std::isfinite(x) || !std::isfinite(y))
        throw luaBindingError("CreateGuide: the position must be a finite number");
    // The unique_ptr owns the guide until release hands it to the manager, so an exception while
    // it is being set up does not leak it. The lock is set first, so the manager receives a
    // finished guide.
    auto guide = std::make_unique<vcGuideLine>(x, y, angle);
    guide->SetLocked(locked);
    guides->AddGuide(guide.release());
    doc->SetModifiedFlag(true);
    doc->RedrawViews(true);
}
void CreateVerticalGuide(const luaKorvaneCadDoc&, double x, bool locked)
{
    // The line runs through (x, 0), so x = 3 gives the vertical line X = 3; any Y would describe
    // the same line.
    AddGuide(x, 0.0, kVerticalGuideAngle, locked);
}
void CreateHorizontalGuide(const luaKorvaneCadDoc&, double y, bool locked)
{
    AddGuide(0.0, y, kHorizontalGuideAngle, locked);
}
void SetGuidesVisible(const luaKorvaneCadDoc&, bool visible)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    vcGuideLineManager* guides = doc ? doc->GetGuideManager() : nullptr;
    if (!guides)
        return;
    // Showing or hiding redraws the views but, unlike adding a guide, does not mark the job as
    // modified.
    guides->SetShown(visible);
    doc->RedrawViews(true);
}
bool GuidesVisible(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    vcGuideLineManager* guides = doc ? doc->GetGuideManager() : nullptr;
    return guides && guides->IsShown();
}

// The XY origin of a new job's bounds: the first of the centre and the corners (bottom right, top right, top
// left) that lies at (0, 0), else the bottom-left corner; `point` gets that point of the bounds.
mcMBXYOrigin NewDocumentOrigin(const geBox2& bounds, gePoint2& point)
{
    const gePoint2 centre((bounds.MinX() + bounds.MaxX()) / 2.0, (bounds.MinY() + bounds.MaxY()) / 2.0);
    const struct
    {
        mcMBXYOrigin code;
        gePoint2 at;
    } candidates[] = {{CENTRE, centre},
                      {BRC, gePoint2(bounds.MaxX(), bounds.MinY())},
                      {TRC, gePoint2(bounds.MaxX(), bounds.MaxY())},
                      {TLC, gePoint2(bounds.MinX(), bounds.MaxY())}};
    // Both coordinates must be within the tolerance. Bounds from (-50, -25) to (50, 25) have their
    // centre at (0, 0) and give CENTRE; bounds from (-100, 0) to (0, 50) have their centre at
    // (-50, 25), so the next candidate (0, 0) gives BRC.
    for (const auto& c : candidates) {
        if (std::fabs(c.at.x) <= kOriginTolerance && std::fabs(c.at.y) <= kOriginTolerance) {
            point = c.at;
            return c.code;
        }
    }
    // The bottom-left corner needs no test because it is the fallback wherever it lies: bounds
    // from (10, 10) to (110, 60) give BLC with the point (10, 10).
    point = gePoint2(bounds.MinX(), bounds.MinY());
    return BLC;
}

// A new job of the bounds' size and the thickness, through File New; false while a job is open, for bounds
// without area or a thickness not above 0, and where nothing can make a job.
bool CreateNewDocument(const std::string& name, const geBox2& bounds, double thickness, bool inMM, bool zZeroOnSurface)
{
    if (luaGetOpenDocument() || bounds.IsInvalid())
        return false;
    const double width = bounds.XLength(), height = bounds.YLength();
    // The finite tests come before std::min, whose result with a NaN would depend on the order of
    // its arguments. The runner is tested here too, so nothing is built or noted when no job can
    // be made.
    if (!std::isfinite(width) || !std::isfinite(height) || !(std::min(width, height) > 0.0) ||
        !std::isfinite(thickness) || !(thickness > 0.0) || !g_newDocumentRunner)
        return false;
    gePoint2 origin;
    const mcMBXYOrigin code = NewDocumentOrigin(bounds, origin);
    auto block = std::make_unique<mcMaterialBlock>();
    // If the block refuses the values, the unique_ptr frees it and no change has been noted.
    if (!block->SetBlock(inMM, width, height, thickness, code, origin, zZeroOnSurface ? Z_TOP : Z_BOTTOM))
        return false;
    luaNoteChange();
    // The request takes over the block and must be a named local: it has to stay alive while the
    // runner runs, because File New takes the title and material from the pending request. A
    // temporary would be gone before the call.
    KorvaneNewDocumentRequest request(luaText(name), block.release());
    return g_newDocumentRunner();
}

bool RegisterCadDoc(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // Width and XLength share one function, as do Height and YLength. The two CopyToClipboard
    // entries are overloads that luabind picks by the arguments. module(L) has no name, so
    // CadDocument and CreateNewDocument become globals.
    module(L)[(class_<luaKorvaneCadDoc>("CadDocument")
                   .def(constructor<>())
                   .property("Exists", &Exists)
                   .property("InMM", &InMM)
                   .property("InInches", &InInches)
                   .property("LayerManager", &LayerManager)
                   .property("Selection", &Selection)
                   .property("Name", &Name)
                   .property("Width", &Width)
                   .property("XLength", &Width)
                   .property("Height", &Height)
                   .property("YLength", &Height)
                   .property("MinX", &MinX)
                   .property("MinY", &MinY)
                   .property("DocumentParameters", &DocumentParameters)
                   .property("PostProcessorParameters", &PostProcessorParameters)
                   .property("IsTenzar", &AlwaysFalse)
                   .property("IsBetaBuild", &AlwaysFalse)
                   .def("GetBounds", &GetBounds)
                   .def("Refresh2DView", &Refresh2DView)
                   .def("SetXY_Origin", &SetXY_Origin)
                   .def("DisplayToolpathPreviewForm", &DisplayToolpathPreviewForm)
                   .def("ImportDxfDwg", &ImportDxfDwg)
                   .def("ImportBitmap", &ImportBitmap)
                   .def("ExportSelectionToEps", &ExportSelectionToEps)
                   .def("ExportSelectionToDxf", &ExportSelectionToDxf)
                   .def("ClearClipboard", &ClearClipboard)
                   .def("CopyToClipboard", &CopyToClipboard)
                   .def("CopyToClipboard", &CopyNothingToClipboard)
                   .def("IsWrappedModel", &IsWrappedModel)
                   .def("GetWrapDiameter", &GetWrapDiameter)
                   .def("WrappingXValues", &WrappingXValues)
                   .def("WrapZOnSurface", &WrapZOnSurface)
                   .def("SetWrappedModel", &SetWrappedModel)
                   .def("ClearWrappedModel", &ClearWrappedModel)
                   .def("CreateVerticalGuide", &CreateVerticalGuide)
                   .def("CreateHorizontalGuide", &CreateHorizontalGuide)
                   .def("SetGuidesVisible", &SetGuidesVisible)
                   .def("GuidesVisible", &GuidesVisible)
                   .def("GetAppVersion", &AppVersion)
                   .def("GetBuildVersion", &BuildVersion),
               def("CreateNewDocument", &CreateNewDocument))];
    return true;
}
} // namespace

void luaSetNewDocumentRunner(luaNewDocumentRunner runner)
{
    // Replaces any earlier runner; passing null makes CreateNewDocument give false again.
    g_newDocumentRunner = runner;
}

LUA_MODULE_ENTRY(s_cadDocModule, L"luaKorvaneCadDoc", RegisterCadDoc);
