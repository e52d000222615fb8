/*
 * Turns a raw tool point into a snapped one by trying several sources in a fixed order, where the
 * first hit wins even if a later source has a nearer point. vcSnapManager::SnapPoint drives this:
 * it asks the guides, the grid, the object geometry and last the direction constraints, and
 * returns a code that CursorOf maps to a cursor. The grid settings are static, so loading or
 * deserialising one vcSnapGrid changes them for all grids. RoundToGrid and RoundLength share one
 * scheme: they round the magnitude, halves upward, and then put the sign back.
 */
#include "view2d/vcSnap.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcViewDocument.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(vcSnapGrid, fwObject, 1)

namespace {

const QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

void ReadBool(const char* section, const char* key, bool& value)
{
    // The current value is passed as the default, so a key that is absent leaves the setting as it
    // was.
    value = utGetProfileBool(Key(section), Key(key), value);
}

void ReadDouble(const char* section, const char* key, double& value)
{
    value = utGetProfileDouble(Key(section), Key(key), value);
}

} // namespace

// --- vcGeomSnap ---------------------------------------------------------------------------------------------

void vcGeomSnap::LoadSettings()
{
    ReadBool(kSection, "vcGSM_SnapObjCentres", centres);
    ReadBool(kSection, "vcGSM_SnapEnds", ends);
    ReadBool(kSection, "vcGSM_SnapMidPoints", midPoints);
    ReadBool(kSection, "vcGSM_SnapArcCentres", arcCentres);
    (void)utGetProfileInt(Key(kSection), QStringLiteral("vcGSM_Version"), 1);
}

void vcGeomSnap::SaveSettings() const
{
    const QString s = Key(kSection);
    utWriteProfileInt(s, QStringLiteral("vcGSM_Version"), 1);
    utWriteProfileBool(s, QStringLiteral("vcGSM_SnapObjCentres"), centres);
    utWriteProfileBool(s, QStringLiteral("vcGSM_SnapEnds"), ends);
    utWriteProfileBool(s, QStringLiteral("vcGSM_SnapMidPoints"), midPoints);
    utWriteProfileBool(s, QStringLiteral("vcGSM_SnapArcCentres"), arcCentres);
}

// Scans the eligible objects and keeps the nearest candidate by squared distance, which orders
// points as the true distance does. The tolerance is only handed to FindSnapPoint; the loop
// compares candidates with one another, not with tol, and on a tie the first one found stays.
int vcGeomSnap::Snap(const gePoint2& raw, gePoint2& snapped, double tol, vcCadLayerManager* layers) const
{
    if (!layers)
        return kSnapNone;
    bool found = false;
    double best = 0.0;
    gePoint2 bestPoint;
    int bestType = 0;
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        if (!layer->IsVisible() || !layer->IsSnappable())
            continue;
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION op = objects.GetHeadPosition(); op;) {
            vcCadObject* obj = vcCadObjectList::GetNext(op);
            if (!obj->GetFlag(vcCadObject::kStateVisible) || !obj->GetFlag(vcCadObject::kStateSnap))
                continue;
            const vdSnapPoint* sp = obj->FindSnapPoint(raw, tol, ends, midPoints, arcCentres, centres);
            if (!sp || sp->type == vdSnapPoint::none || sp->position.IsInvalid())
                continue;
            const double dx = sp->position.x - raw.x;
            const double dy = sp->position.y - raw.y;
            const double d = dx * dx + dy * dy;
            if (!found || d < best) {
                found = true;
                best = d;
                bestPoint = sp->position;
                bestType = sp->type;
            }
        }
    }
    if (!found)
        return kSnapNone;
    snapped = bestPoint;
    switch (bestType) {
    case vdSnapPoint::node:
        return kSnapEndPoint;
    case vdSnapPoint::spanMidPoint:
        return kSnapMidPoint;
    case vdSnapPoint::arcCentre:
        return kSnapArcCentre;
    case vdSnapPoint::centreOfGravity:
        return kSnapObjectCentre;
    default:
        return kSnapNone;
    }
}

// --- vcSnapGrid ---------------------------------------------------------------------------------------------

bool vcSnapGrid::s_visible = false;
bool vcSnapGrid::s_snap = false;
double vcSnapGrid::s_spacing = 0.0;

void vcSnapGrid::ResetStatics()
{
    s_visible = false;
    s_snap = false;
    s_spacing = 0.0;
}

vcSnapGrid::vcSnapGrid()
{
    // A spacing of zero means not yet set, so a value already chosen in this process is not
    // replaced by the default.
    if (s_spacing == 0.0)
        s_spacing = InMM() ? 5.0 : 0.25;
    LoadSettings();
}

vcSnapGrid::~vcSnapGrid() = default;

void vcSnapGrid::LoadSettings()
{
    ReadBool(kSection, "vcSnapGridVisible", s_visible);
    ReadBool(kSection, "vcSnapGridDoSnap", s_snap);
    // Each unit has its own key, so a spacing of 5 saved in millimetres is not read back as 5
    // inches.
    ReadDouble(kSection, InMM() ? "vcSnapGridSpacingMM" : "vcSnapGridSpacingInches", s_spacing);
    (void)utGetProfileInt(Key(kSection), QStringLiteral("vcSnapGridVersion"), 1);
}

void vcSnapGrid::SaveSettings() const
{
    const QString s = Key(kSection);
    utWriteProfileInt(s, QStringLiteral("vcSnapGridVersion"), 1);
    utWriteProfileBool(s, QStringLiteral("vcSnapGridVisible"), s_visible);
    utWriteProfileBool(s, QStringLiteral("vcSnapGridDoSnap"), s_snap);
    utWriteProfileDouble(s, InMM() ? QStringLiteral("vcSnapGridSpacingMM") : QStringLiteral("vcSnapGridSpacingInches"),
                         s_spacing);
}

// Works on the magnitude so that both signs round alike: with spacing 5 and k 1, 7.5 leaves a
// remainder of 2.5, which is half a step, and becomes 10, while -7.5 becomes -10. A zero step
// returns x unchanged, as there is nothing to divide by.
double vcSnapGrid::RoundToGrid(double x, int k)
{
    const double step = s_spacing * std::max(k, 1);
    if (step == 0.0)
        return x;
    const double a = std::abs(x);
    double n = std::trunc(a / step);
    if (a - n * step >= step / 2.0)
        n += 1.0;
    const double r = n * step;
    return x < 0.0 ? -r : r;
}

// Rounds both axes and accepts the grid point only if it lies strictly within tol. With spacing 5,
// the point (7, 11) rounds to (5, 10) at a squared distance of 5, so a tol of 3 snaps and a tol of
// 2 does not. On failure snapped is untouched, which lets SnapPoint go on with the raw point it
// stored there.
bool vcSnapGrid::Snap(const gePoint2& raw, double tol, gePoint2& snapped)
{
    if (!IsGridSnapActive())
        return false;
    const gePoint2 q(RoundToGrid(raw.x, 1), RoundToGrid(raw.y, 1));
    const double dx = q.x - raw.x;
    const double dy = q.y - raw.y;
    if (!(dx * dx + dy * dy < tol * tol))
        return false;
    snapped = q;
    return true;
}

void vcSnapGrid::Draw(vcCadViewFrame* view, int* kOut, int* crossesOut)
{
    int crosses = 0;
    int k = 1;
    if (kOut)
        *kOut = 0;
    if (crossesOut)
        *crossesOut = 0;
    if (!view || !s_visible || !(s_spacing > 0.0))
        return;
    const double scale = view->GetScale();
    const geBox2& vis = view->GetVisibleBox();
    if (vis.IsInvalid())
        return;
    // 25 / scale is the length of 25 pixels in drawing units. With spacing 5 and scale 2 that is
    // 12.5, or 2.5 spacings, so k becomes 3 and the crosses stand 30 pixels apart.
    if (25.0 / scale > s_spacing)
        k = std::max(1, int(25.0 / scale / s_spacing + 0.5));
    // Starting on a multiple of k spacings keeps the crosses on the same drawing positions while
    // the view is panned.
    const double x0 = RoundToGrid(vis.MinX(), k);
    const double y0 = RoundToGrid(vis.MinY(), k);
    view->SetPen(RGB(200, 200, 200), false, false);
    const double rows = std::trunc(vis.YLength() / s_spacing) + 1.0;
    const double cols = std::trunc(vis.XLength() / s_spacing) + 1.0;
    for (double t = 0; t < rows; t += k) {
        for (double c = 0; c < cols; c += k) {
            const QPoint p = view->WorldToScreen(gePoint2(x0 + c * s_spacing, y0 + t * s_spacing));
            const int x = p.x();
            const int y = p.y();
            // The path returns to the centre between the arms, so one polyline draws both strokes.
            const QPoint cross[5] = {{x - 1, y}, {x + 1, y}, {x, y}, {x, y + 1}, {x, y - 1}};
            view->DrawPixelPolyline(cross, 5, false);
            ++crosses;
        }
    }
    if (kOut)
        *kOut = k;
    if (crossesOut)
        *crossesOut = crosses;
}

void vcSnapGrid::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << uint8_t(s_visible ? 1 : 0) << uint8_t(s_snap ? 1 : 0) << s_spacing;
        return;
    }
    const int32_t version = ar.ReadInt32();
    // Versions 0 and 1 are read with the same layout; a newer or negative one throws before a
    // setting has changed.
    if (version > kVersion || version < 0)
        throw fwTextException("vcSnapGrid::Serialize - wrong version");
    // The values are read into locals first, so an exception during the read leaves the statics as
    // they were.
    uint8_t visible = 0;
    uint8_t snap = 0;
    double spacing = 0.0;
    ar >> visible >> snap >> spacing;
    s_visible = visible != 0;
    s_snap = snap != 0;
    s_spacing = spacing;
}

void vcSnapGrid::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("visible"), s_visible);
    out.insert(QStringLiteral("snap"), s_snap);
    out.insert(QStringLiteral("spacing"), s_spacing);
}

// --- vcSnapManager ------------------------------------------------------------------------------------------

vcSnapManager& vcSnapManager::Instance()
{
    static vcSnapManager manager;
    return manager;
}

void vcSnapManager::ResetDefaults()
{
    // Assigning a fresh manager also clears the document pointer, which is not a setting, so it is
    // carried across the reset.
    vcViewDocument* doc = m_doc;
    *this = vcSnapManager();
    m_doc = doc;
}

void vcSnapManager::LoadSettings()
{
    ReadBool(kSection, "vcSM_SnapGeometry", snapGeometry);
    ReadBool(kSection, "vcSM_SnapConstraints", snapConstraints);
    ReadBool(kSection, "vcSM_SnapVertHoriz", vertHoriz);
    ReadBool(kSection, "vcSM_SnapAngular", angular);
    ReadDouble(kSection, "vcSM_ConstraintAngle", angleStep);
    ReadDouble(kSection, "vcSM_ConstraintAngleTol", angleTolerance);
    ReadBool(kSection, "vcSM_DispCursorText", cursorText);
    ReadBool(kSection, "vcSM_Disp0_90_Angles", angles0to90);
    ReadBool(kSection, "vcSM_SnapLengths", roundLengths);
    ReadBool(kSection, "vcSM_SnapGuideDragging", roundGuideDrags);
    (void)utGetProfileInt(Key(kSection), QStringLiteral("vcSM_Version"), 1);
    geometry.LoadSettings();
}

void vcSnapManager::SaveSettings() const
{
    const QString s = Key(kSection);
    utWriteProfileInt(s, QStringLiteral("vcSM_Version"), 1);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapGeometry"), snapGeometry);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapConstraints"), snapConstraints);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapVertHoriz"), vertHoriz);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapAngular"), angular);
    utWriteProfileDouble(s, QStringLiteral("vcSM_ConstraintAngle"), angleStep);
    utWriteProfileDouble(s, QStringLiteral("vcSM_ConstraintAngleTol"), angleTolerance);
    utWriteProfileBool(s, QStringLiteral("vcSM_DispCursorText"), cursorText);
    utWriteProfileBool(s, QStringLiteral("vcSM_Disp0_90_Angles"), angles0to90);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapLengths"), roundLengths);
    utWriteProfileBool(s, QStringLiteral("vcSM_SnapGuideDragging"), roundGuideDrags);
}

vcSnapGrid* vcSnapManager::GetSnapGrid() const
{
    return m_doc ? m_doc->GetSnapGrid() : nullptr;
}

vcGuideLineManager* vcSnapManager::GetGuideManager() const
{
    return m_doc ? m_doc->GetGuideManager() : nullptr;
}

int vcSnapManager::CursorOf(int code)
{
    // The snap code is the table index; a code outside 0 to 12 gets the entry for kSnapNone.
    static constexpr int kCursors[13] = {475, 465, 466, 476, 467, 468, 469, 470, 471, 471, 472, 473, 474};
    return code >= 0 && code < 13 ? kCursors[code] : kCursors[0];
}

int vcSnapManager::SnapPoint(const gePoint2& raw, gePoint2& snapped, double tol, int* cursor,
                             const gePoint2* reference)
{
    snapped = raw;
    int code = kSnapNone;
    auto done = [&](int c) {
        if (cursor)
            *cursor = c;
        return c;
    };
    if (!m_doc)
        return done(kSnapNone);
    if (vcGuideLineManager* guides = m_doc->GetGuideManager(); guides && guides->IsShown()) {
        code = guides->SnapToGuides(raw, tol, &snapped);
        if (code)
            return done(code);
    }
    if (m_doc->GetSnapGrid() && vcSnapGrid::IsGridSnapActive() && vcSnapGrid::Snap(raw, tol, snapped))
        return done(kSnapGrid);
    if (snapGeometry) {
        code = geometry.Snap(raw, snapped, tol, m_doc->GetLayerManager());
        if (code)
            return done(code);
    }
    // Without a valid reference point there is no direction to constrain, so this source is
    // skipped.
    if (snapConstraints && (vertHoriz || angular) && reference && !reference->IsInvalid()) {
        // The horizontal test comes first: with reference (0, 0), raw point (1, 1) and tol 2 both
        // tests would pass, and the result is (1, 0) with kSnapHorizontal.
        if (vertHoriz && std::abs(reference->y - raw.y) < tol) {
            snapped = gePoint2(raw.x, reference->y);
            return done(kSnapHorizontal);
        }
        if (vertHoriz && std::abs(reference->x - raw.x) < tol) {
            snapped = gePoint2(reference->x, raw.y);
            return done(kSnapVertical);
        }
        if (angular && angleStep > 0.0 && SnapAngle(*reference, raw, tol, snapped))
            return done(kSnapAngle);
    }
    return done(kSnapNone);
}

// Turns the point about the reference to the nearest multiple of angleStep, keeping its distance.
// Two limits apply: the angle may differ by angleTolerance at most, and the point must move by
// less than tol. With step 15 and tolerance 3, a point at 43 degrees and distance 100 would go to
// 45 degrees, but that moves it by about 3.5, so a tol of 3 refuses it.
bool vcSnapManager::SnapAngle(const gePoint2& r, const gePoint2& p, double tol, gePoint2& snapped) const
{
    if (!(angleStep > 0.0) || !(angleTolerance > 0.0))
        return false;
    double a = GetAngleDegrees(r, p);
    // Negative angles are shifted so that the truncation below rounds them all in the same
    // direction. With step 15, 359 degrees becomes 360, which the sine and cosine treat as 0.
    if (a < 0.0)
        a += 360.0;
    double n = std::trunc(a / angleStep);
    if (a - n * angleStep >= angleStep / 2.0)
        n += 1.0;
    const double s = n * angleStep;
    if (std::abs(s - a) > angleTolerance)
        return false;
    const double len = std::hypot(p.x - r.x, p.y - r.y);
    const double rad = s * M_PI / 180.0;
    const gePoint2 q(r.x + len * std::cos(rad), r.y + len * std::sin(rad));
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    if (!(dx * dx + dy * dy < tol * tol))
        return false;
    snapped = q;
    return true;
}

// The result lies above -180 and goes up to 180. Coinciding points have no direction and give 0.
double vcSnapManager::GetAngleDegrees(const gePoint2& reference, const gePoint2& point)
{
    const double dx = point.x - reference.x;
    const double dy = point.y - reference.y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    // atan2 can return -pi, for example for a negative zero dy with a negative dx; moving it to
    // 180 gives that direction a single value.
    if (a <= -180.0)
        a += 360.0;
    return a;
}

// The rows run from large to small and the first limit that basis exceeds decides. The comparison
// is strict, so a basis of 50 gives 25 and not 100. Zero and negative bases fall through to the
// finest step.
double vcSnapManager::RoundingStep(double basis)
{
    static constexpr struct
    {
        double above;
        double step;
    } kSteps[] = {{50, 100},   {20, 25},    {10, 20},      {1, 10},       {0.1, 1},
                  {0.05, 0.5}, {0.01, 0.1}, {0.001, 0.01}, {0.0001, 0.001}};
    for (const auto& row : kSteps)
        if (basis > row.above)
            return row.step;
    return 0.00001;
}

// basis picks only the step, and value is then rounded to a multiple of it. With basis 0.5 the
// step is 1, so 12.5 becomes 13 and -12.5 becomes -13.
double vcSnapManager::RoundLength(double value, double basis)
{
    const double step = RoundingStep(basis);
    const double a = std::abs(value);
    double n = std::trunc(a / step);
    if (a - n * step >= step / 2.0)
        n += 1.0;
    const double r = step * n;
    return value < 0.0 ? -r : r;
}
