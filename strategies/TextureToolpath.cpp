/*
 * Makes texture toolpaths from strokes that dip into the material and rise again, and keeps their
 * settings with the toolpath and in the form's registry section. CalculateTextureToolpath drives
 * the run: GenerateTextureStrokes supplies flat lines or selected vectors, a Shape function gives
 * each its depth, and the result is built into a toolpath, optionally projected, and handed to the
 * toolpath manager. The strokes depend on shared state: the document's selection, the material
 * block and the job's units. Recalculation therefore reads the stored toolpath first, which
 * restores the selection, and only then calculates.
 */
#include "strategies/TextureToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdProgress.h"
#include "engines/vrRasterTexture.h"
#include "geometry/gePoint3.h"
#include "geometry/gpcBoundary.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The units tolerance: 0.001 mm or 0.00004 inch.
double UnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

// The private clipping heap of one run: 1,000,000 bytes to start with, no maximum, a pool of 1,000 blocks of 40.
constexpr size_t kClipHeapSize = 1000000;
constexpr int kClipBlockSize = 40;
constexpr int kClipBlocksPerChunk = 1000;
// The boundary and ends of the strokes are compared at 10 x the units tolerance, the profile chords at 100 x, and
// pattern vectors under 50 x are plunges; 50 x is also the straightness of merged runs.
constexpr double kClipToleranceFactor = 10.0;
constexpr double kChordToleranceFactor = 100.0;
constexpr double kShortVectorFactor = 50.0;
// The pattern walk takes 10 x the units tolerance per step, 10 to 1000 steps.
constexpr double kPatternStepFactor = 10.0;
constexpr int kMinPatternSteps = 10;
// The upper limit bounds the work on long vectors, whose steps then grow longer than 10 x the
// tolerance; the lower one leaves short vectors enough points to show the dip.
constexpr int kMaxPatternSteps = 1000;

// "Internal Error occured while creating texture", as the program has always worded it.
const char* const kClipInternalError = "Internal Error occured while creating texture";

// The progress bar after item `index` of `count`, reported only when the percentage changes; false for Cancel.
class ProgressSteps
{
public:
    // The count is raised to at least 1 because After divides by it.
    ProgressSteps(vdProgress* progress, int count) : m_progress(progress), m_count(std::max(count, 1)) {}
    bool After(int index)
    {
        if (!m_progress)
            return true;
        // The index is zero-based, so four items report 0, 25, 50 and 75; 100 is not reached here.
        const int percent = int(double(index) / double(m_count) * 100.0);
        // An unchanged percentage returns true without asking the bar, so a Cancel is noticed only
        // at the next whole-percent change.
        if (percent == m_last)
            return true;
        m_last = percent;
        return m_progress->SetProgress(percent);
    }

private:
    vdProgress* m_progress;
    int m_count;
    // Starting at -1 makes the first call report even when its percentage is 0.
    int m_last = -1;
};

// The rectangle of the box, corners min-min, max-min, max-max, min-max.
GroupPtr BoxRectangle(const geBox2& box)
{
    return MakeRectangleGroup(box, UnitsTolerance());
}

geBox2 MaterialBox()
{
    const mcMaterialBlock& block = mcGetMaterialBlock();
    // An unset block gives a default box, so a caller that needs real extents has to test the box,
    // as ClipTextureStrokes does with IsInvalid.
    return block.IsUnset() ? geBox2() : block.GetBox().GetBox2();
}

// The two-Bezier profile over (0, 0) .. (w, 0) with its lowest point -e in the middle, in the (along, Z) plane.
std::unique_ptr<vdContour> Profile(double w, double e, double tolerance)
{
    // The handles on both sides of the lowest point lie at -e too, so the curve is level there and
    // the halves join without a corner. For w = 100 and e = 4 the bottom is (50, -4), with handles
    // at (25, -4) and (75, -4).
    auto profile = std::make_unique<vdContour>(-1, tolerance);
    if (!profile->AppendBezier(gePoint2(0.0, 0.0), gePoint2(w / 2.0, -e), gePoint2(w / 8.0, -e / 8.0),
                               gePoint2(w / 4.0, -e)) ||
        !profile->BezierTo(gePoint2(w, 0.0), gePoint2(3.0 * w / 4.0, -e), gePoint2(7.0 * w / 8.0, -e / 8.0)))
        return nullptr;
    return profile;
}

// A polyline walked by arc length: the point `distance` along it (the ends beyond it).
class PolylineWalk
{
public:
    explicit PolylineWalk(std::vector<gePoint3> points) : m_points(std::move(points))
    {
        // m_lengths[i] holds the distance from the start to point i, so it has one entry per point
        // and never decreases; At relies on that order for its binary search.
        m_lengths.reserve(m_points.size());
        double total = 0.0;
        for (size_t i = 0; i < m_points.size(); ++i) {
            if (i > 0)
                total += Step(i);
            m_lengths.push_back(total);
        }
    }
    double Length() const { return m_lengths.empty() ? 0.0 : m_lengths.back(); }
    gePoint3 At(double distance) const
    {
        if (m_points.empty())
            return gePoint3();
        // Finds the first point at or beyond the distance, then interpolates from the point before
        // it. With lengths 0, 3 and 7, a distance of 5 lands in the second segment at t = (5 - 3)
        // / 4 = 0.5.
        const auto it = std::lower_bound(m_lengths.begin(), m_lengths.end(), distance);
        if (it == m_lengths.begin())
            return m_points.front();
        if (it == m_lengths.end())
            return m_points.back();
        const size_t i = size_t(it - m_lengths.begin());
        const double span = m_lengths[i] - m_lengths[i - 1];
        const double t = span > 0.0 ? (distance - m_lengths[i - 1]) / span : 0.0;
        const gePoint3& a = m_points[i - 1];
        const gePoint3& b = m_points[i];
        return gePoint3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    }

private:
    // Only x and y count. For a selected vector this is its plan length; for the profile, whose y
    // is the depth, it is the length along the dip.
    double Step(size_t i) const { return std::hypot(m_points[i].x - m_points[i - 1].x, m_points[i].y - m_points[i - 1].y); }

    std::vector<gePoint3> m_points;
    std::vector<double> m_lengths;
};

// The points of a contour of lines (a polygonized copy): its start, then every span's end.
std::vector<gePoint3> LinePoints(const vdContour& contour)
{
    // Only span ends are kept, so a curved span would shrink to its chord; hence the callers
    // polygonize first.
    std::vector<gePoint3> points;
    points.reserve(size_t(contour.Count()) + 1);
    points.push_back(contour.StartPoint3D());
    for (POSITION pos = contour.GetHeadPosition(); pos;)
        points.push_back(vdContour::GetNext(pos)->EndPoint3D());
    return points;
}

bool IsEmptyGroup(const vdContourGroup* group)
{
    return !group || group->IsEmpty();
}

int Truncate(double value)
{
    // Drops the fraction towards zero instead of rounding, so 52.5 becomes 52.
    return int(std::trunc(value));
}

bool InRange(double value, double low, double high)
{
    // The finite test comes first, so NaN and infinities fail whatever the limits; both limits are
    // themselves allowed.
    return std::isfinite(value) && value >= low && value <= high;
}

bool SliderInRange(int position)
{
    return position >= 0 && position <= 100;
}

} // namespace

// --- strokes --------------------------------------------------------------------------------------------------

vdContourGroup* ClipTextureStrokes(bool interactive, const vdContourGroup* strokes,
                                   std::unique_ptr<veEntityGroup>* sourceIds, vdProgress* progress)
{
    // The steps below have two different failures: a selection that gathers nothing falls back to
    // the material box, while one that RemoveUnsuitableVectors refuses ends the run with null.
    if (IsEmptyGroup(strokes))
        return nullptr;
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    std::unique_ptr<veEntityGroup> ids = document ? document->GetSelectionGroup() : nullptr;
    GroupPtr boundary;
    if (document && ids && ids->GetCount() > 0) {
        bool allHaveFlag = false;
        boundary = document->GetEntityGroupContours(ids.get(), &allHaveFlag, true);
        if (boundary && boundary->IsEmpty())
            boundary.reset(); // nothing gathered
        if (boundary && !RemoveUnsuitableVectors(boundary.get(), interactive))
            return nullptr;
    }
    if (!boundary) {
        // The box is now the boundary, so the ids are dropped; otherwise the toolpath would name
        // source vectors that did not shape it.
        ids.reset();
        const geBox2 box = MaterialBox();
        if (box.IsInvalid())
            return nullptr;
        boundary = BoxRectangle(box);
    }
    // The ids are handed over before the clipping, so a null result further down can still leave
    // them with the caller.
    if (sourceIds)
        *sourceIds = std::move(ids);

    try {
        // Declared before the boundary so that it is destroyed after it; keep this order, and keep
        // both inside the try so that an exception unwinds them before the message is shown.
        gpcHeap heap(kClipHeapSize, 0, kClipBlockSize, kClipBlocksPerChunk);
        const gpcBoundary clip(boundary.get(), kClipToleranceFactor * UnitsTolerance());
        if (!clip.HasPolygon())
            return nullptr;
        auto result = std::make_unique<vdContourGroup>(true);
        ProgressSteps steps(progress, strokes->Count());
        int index = 0;
        for (POSITION pos = strokes->GetHeadPosition(); pos; ++index) {
            const vdContour* stroke = vdContourGroup::GetNext(pos);
            GroupPtr pieces(clip.ClipLine(stroke->StartPoint2D(), stroke->EndPoint2D(), 2));
            // One stroke can give several pieces, for instance when the boundary has a gap across
            // it. They are moved over in order, and that order later decides which random depth
            // each piece draws.
            while (pieces && !pieces->IsEmpty())
                result->AddTail(pieces->RemoveHead());
            // On Cancel the pieces gathered so far are discarded with the result group, so a
            // partly clipped texture is never returned.
            if (!steps.After(index))
                return nullptr;
        }
        if (result->IsEmpty())
            return nullptr;
        return result.release();
    } catch (const std::exception&) {
        if (interactive)
            utMessageBox(QString::fromLatin1(kClipInternalError));
        return nullptr;
    }
}

vdContourGroup* GenerateTextureStrokes(bool interactive, const TextureToolpathData& data,
                                       std::unique_ptr<veEntityGroup>* sourceIds, vdProgress* progress)
{
    // Cleared before any early return, so that a failed call does not leave ids from an earlier
    // one.
    if (sourceIds)
        sourceIds->reset();
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document)
        return nullptr;
    // Pattern mode skips both the raster and the clipping: the gathered contours are returned with
    // the selection's ids, whether open or closed.
    if (data.SelectionIsPattern) {
        std::unique_ptr<veEntityGroup> ids = document->GetSelectionGroup();
        if (!ids || ids->GetCount() == 0)
            return nullptr;
        bool allHaveFlag = false;
        GroupPtr contours = document->GetEntityGroupContours(ids.get(), &allHaveFlag, true);
        if (IsEmptyGroup(contours.get()))
            return nullptr;
        if (sourceIds)
            *sourceIds = std::move(ids);
        return contours.release();
    }
    // The rows cover the whole material box and are drawn before any boundary is looked at, so the
    // selection changes which pieces remain but not how many random numbers the rows use.
    vrRasterTexture texture(MaterialBox(), data.Length, data.Stepover, data.Overlap, data.Angle);
    GroupPtr strokes(texture.DetachContours());
    if (IsEmptyGroup(strokes.get()))
        return nullptr;
    GroupPtr clipped(ClipTextureStrokes(interactive, strokes.get(), sourceIds, progress));
    if (IsEmptyGroup(clipped.get()))
        return nullptr;
    return clipped.release();
}

vdContour* ShapeTextureStroke(const gePoint3& start, const gePoint3& end, const TextureToolpathData& data)
{
    const double t = UnitsTolerance();
    const double g = std::hypot(end.x - start.x, end.y - start.y);
    // Written as a negated comparison so that a NaN length is refused as well. It stands before
    // the depth draw, so a rejected piece uses no random number, and it guarantees that g is above
    // zero for the divisions below.
    if (!(g > kClipToleranceFactor * t))
        return nullptr;
    const double lengthValue = data.Length.GetValue();
    double e = data.Depth.GetRandomValue();
    // A piece shortened by clipping dips less in proportion, and one longer than Length is capped.
    // With Length 10, Depth 4 and a draw of 4, a piece of 5 goes down 2, while a piece of 12 would
    // reach 4.8 and is held at 4. A Length of zero skips the scaling and avoids the division.
    e = lengthValue > 0.0 ? e * g / lengthValue : e;
    e = std::min(e, data.Depth.GetValue());
    std::unique_ptr<vdContour> profile = Profile(g, e, t);
    if (!profile)
        return nullptr;
    std::vector<gePoint2> points;
    const int count = profile->GetPolygonPoints(points, kChordToleranceFactor * t);
    // A dip needs at least three points: two ends and something lower between them.
    if (count <= 2)
        return nullptr;
    // The unit direction turns the profile's distance along the stroke into x and y. From (10, 20)
    // to (16, 28) it is (0.6, 0.8), so the profile point (5, -2) becomes (13, 24, -2).
    const double ux = (end.x - start.x) / g;
    const double uy = (end.y - start.y) / g;
    auto stroke = std::make_unique<vdContour>(-1, t);
    // The stroke begins at Z 0 whatever the Z of the given ends, and the loop starts at 1 because
    // profile point 0 is this same start.
    gePoint3 previous(start.x, start.y, 0.0);
    for (int i = 1; i < count; ++i) {
        const gePoint3 next(start.x + ux * points[size_t(i)].x, start.y + uy * points[size_t(i)].x,
                            points[size_t(i)].y);
        if (!stroke->AppendLine(previous, next))
            return nullptr;
        previous = next;
    }
    return stroke->IsEmpty() ? nullptr : stroke.release();
}

vdContour* ShapeTextureVector(const vdContour* contour, const TextureToolpathData& data)
{
    if (!contour || contour->IsEmpty())
        return nullptr;
    const double t = UnitsTolerance();
    // Drawn before the cases are told apart, so each contour that is not empty uses exactly one
    // random number. Unlike in ShapeTextureStroke, the depth is not scaled by the vector's length.
    const double depth = data.Depth.GetRandomValue();
    // A vector too short to carry a profile becomes a single plunge at its start point, keeping
    // the contour's tag.
    if (contour->IsSinglePoint() || contour->Length() < kShortVectorFactor * t) {
        auto point = std::make_unique<vdContour>(contour->GetTag(), t);
        const gePoint3 s = contour->StartPoint3D();
        if (!point->AppendPoint(gePoint3(s.x, s.y, -depth)))
            return nullptr;
        return point.release();
    }
    // A closed vector has no ends to rise at, so a copy of it is set to one depth and its curves
    // are not turned into lines.
    if (contour->IsClosed()) {
        vdContour* copy = contour->Clone();
        copy->SetZHeight(-depth);
        return copy;
    }
    std::unique_ptr<vdContour> vectorLines(contour->CreatePolygonizedCopy(t, 0.0));
    // The width of 100 is nominal. Both polylines are walked in the same number of equal steps, so
    // the profile is stretched or squeezed to the vector's length.
    std::unique_ptr<vdContour> profile = Profile(100.0, depth, t);
    std::unique_ptr<vdContour> profileLines(profile ? profile->CreatePolygonizedCopy(t, 0.0) : nullptr);
    if (!vectorLines || !profileLines)
        return nullptr;
    const PolylineWalk along(LinePoints(*vectorLines));
    const PolylineWalk down(LinePoints(*profileLines));
    const double length = along.Length();
    // In millimetres a step is 0.01: a vector of 5 gets about 500 steps, one of 0.06 would get 6
    // and is raised to 10, and one of 50 would get 5000 and is held at 1000. The clamp also keeps
    // n above zero for the divisions below.
    const double steps = std::clamp(std::trunc(length / (kPatternStepFactor * t)), double(kMinPatternSteps),
                                    double(kMaxPatternSteps));
    const int n = int(steps);
    const double step = length / n;
    const double profileStep = down.Length() / n;

    auto walked = std::make_unique<vdContour>(contour->GetTag(), t);
    const gePoint3 s = vectorLines->StartPoint3D();
    // The vector's own Z is ignored; the walk starts at the surface, Z 0.
    gePoint3 previous(s.x, s.y, 0.0);
    auto lineTo = [&](const gePoint3& next) {
        const bool ok = walked->AppendLine(previous, next);
        previous = next;
        return ok;
    };
    // The walk stops two steps before the end, and the closing line covers that stretch to the
    // vector's exact end point at Z 0. With n = 10 the loop adds points 1 to 8.
    for (int k = 1; k <= n - 2; ++k) {
        const gePoint3 p = along.At(k * step);
        // The profile lies in the (along, Z) plane, so its second coordinate is the depth there.
        if (!lineTo(gePoint3(p.x, p.y, down.At(k * profileStep).y)))
            return nullptr;
    }
    const gePoint3 e = vectorLines->EndPoint3D();
    if (!lineTo(gePoint3(e.x, e.y, 0.0)))
        return nullptr;
    // Merges runs that are straight within the tolerance, since the walk can give up to 1000 short
    // lines. If no merged copy comes back, the full walk is returned instead.
    vdContour* merged = walked->CreateTolerancedCopy(kShortVectorFactor * t);
    return merged ? merged : walked.release();
}

// --- the calculation ------------------------------------------------------------------------------------------

mcToolpath* CalculateTextureToolpath(bool interactive, TextureToolpathData& data, const mcToolpathPosData& setup,
                                     const mcTool* tool, vdProgress* progress)
{
    if (!GetStrategyHost().GetDocument() || !tool)
        return nullptr;
    std::unique_ptr<veEntityGroup> sources;
    GroupPtr strokes(GenerateTextureStrokes(interactive, data, &sources, progress));
    if (IsEmptyGroup(strokes.get()))
        return nullptr;

    // Each return from here down to the manager call leaves the existing toolpath untouched,
    // because nothing is published until the new one is complete.
    GroupPtr shaped = std::make_unique<vdContourGroup>(true);
    ProgressSteps steps(progress, strokes->Count());
    int index = 0;
    for (POSITION pos = strokes->GetHeadPosition(); pos; ++index) {
        const vdContour* stroke = vdContourGroup::GetNext(pos);
        vdContour* result = data.SelectionIsPattern
                                ? ShapeTextureVector(stroke, data)
                                : ShapeTextureStroke(stroke->StartPoint3D(), stroke->EndPoint3D(), data);
        // A stroke that could not be shaped is left out without ending the run; only a group with
        // no strokes at all does that.
        if (result)
            shaped->AddTail(result);
        steps.After(index); // the answer is not asked for here
    }
    if (shaped->IsEmpty())
        return nullptr;
    // The sign of the start depth does not matter: 2 and -2 both lower the strokes by 2, so one
    // that ran from 0 down to -4 then runs from -2 down to -6.
    if (data.StartDepth != 0.0)
        shaped->OffsetInZ(-std::fabs(data.StartDepth));
    strokes.reset();

    // A single pass at 0 is enough because the contours already carry their cutting depths in
    // their own Z.
    mcToolpathDepths depths;
    depths.AddDepth(0.0);
    const mcRampingData ramping;
    std::unique_ptr<mcToolpath> toolpath = std::make_unique<mcContourGroupToolpath>(
        data.Name, tool->Clone(tool->IsInMM()), depths, false, false, setup, &ramping, shaped.get(),
        sources ? sources->Clone() : nullptr);
    shaped.reset();
    if (toolpath->IsEmpty())
        return nullptr;
    // Stored after the emptiness test and before projection, so the settings are written on the
    // unprojected toolpath.
    StoreTextureParameters(toolpath.get(), data);

    if (data.ProjectToolpath) {
        if (cmMeshModel* model = GetStrategyHost().GetCompositeModel()) {
            std::unique_ptr<mcToolpath> projected(
                ProjectToolpathOntoModel(toolpath.get(), model, GetDefaultTolerance(InMM(), 0), progress));
            // Projection is optional: without a model or a projected result, the flat toolpath is
            // the one published.
            if (projected)
                toolpath = std::move(projected);
        }
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    // Ownership is given up here and the manager takes over; the returned pointer is for looking
    // at, not for deleting.
    mcToolpath* published = toolpath.release();
    if (data.ToolpathUUID == UUID()) {
        manager.AddToolpath(published);
    } else {
        // The UUID has to be set before the replacement, since ReplaceToolpath receives only the
        // new toolpath and has nothing else to tell it which old one to put it in place of.
        published->SetUUID(data.ToolpathUUID);
        manager.ReplaceToolpath(published, false);
    }
    return published;
}

// --- the stored settings --------------------------------------------------------------------------------------

bool StoreTextureParameters(mcToolpath* toolpath, TextureToolpathData& data)
{
    if (!toolpath || !data.WriteParameters(toolpath))
        return false;
    // Written only once the record is stored, so a failed write does not mark the toolpath as
    // editable by this form.
    toolpath->GetParameterList().SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kTextureEditingDialog));
    return true;
}

void ReadLegacyTextureParameters(mcToolpath* toolpath, TextureToolpathData& data)
{
    if (!toolpath)
        return;
    utParameterList& list = toolpath->GetParameterList();
    auto value = [&list](const char* key, utRandomValue& target) {
        // The current value is passed as the default, so a key that is absent leaves the setting
        // as it was.
        target.SetValue(list.GetDouble(QString::fromLatin1(key), target.GetValue(), false));
    };
    value("Depth", data.Depth);
    value("Length", data.Length);
    value("Stepover", data.Stepover);
    value("Stepalong", data.Overlap);
    value("Angle", data.Angle);
    data.StartDepth = list.GetDouble(QStringLiteral("StartDepth"), data.StartDepth, false);
    data.LengthSlider = list.GetInt(QStringLiteral("LengthSliderVal"), data.LengthSlider, false);
    data.DepthSlider = list.GetInt(QStringLiteral("DepthSliderVal"), data.DepthSlider, false);
    data.StepoverSlider = list.GetInt(QStringLiteral("StepoverSliderVal"), data.StepoverSlider, false);
    data.OverlapSlider = list.GetInt(QStringLiteral("OverlapSliderVal"), data.OverlapSlider, false);
}

bool ReadTextureParameters(mcToolpath* toolpath, TextureToolpathData& data, mcTool** toolOut)
{
    // Cleared first so that a caller which ignores a false result finds null, not a stale pointer.
    if (toolOut)
        *toolOut = nullptr;
    std::unique_ptr<mcTool> copy;
    if (!ReadToolpathIdentity(toolpath, data.Name, data.ToolpathUUID, copy))
        return false;
    if (TextureToolpathData::HasParameters(toolpath)) {
        const QString versionKey = QString::fromLatin1(mcTextureParameterData::kPrefix) + QStringLiteral("Version");
        // A missing version key reads as the current version and so does not count as newer. The
        // settings are read in either case; the flag only informs the caller.
        data.NewerVersion = toolpath->GetParameterList().GetInt(versionKey, mcTextureParameterData::kVersion, false) >
                            mcTextureParameterData::kVersion;
        // The name taken from the toolpath itself wins over the one in the stored record, so it is
        // kept across ReadParameters.
        const QString name = data.Name;
        data.ReadParameters(toolpath);
        data.Name = name;
    } else {
        ReadLegacyTextureParameters(toolpath, data);
    }
    // The caller becomes the owner of the tool copy; if no pointer was passed, the copy is freed
    // on return.
    if (toolOut)
        *toolOut = copy.release();
    return true;
}

bool RecalculateTextureToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup)
{
    TextureToolpathData data;
    mcTool* tool = nullptr;
    const bool read = ReadTextureParameters(toolpath, data, &tool);
    // Takes ownership at once, so the tool copy is freed on each way out; the calculator clones
    // the tool for the toolpath.
    std::unique_ptr<mcTool> owned(tool);
    if (!read || !owned)
        return false;
    // The data now carries the toolpath's UUID, so the calculator replaces that toolpath instead
    // of adding another.
    return CalculateTextureToolpath(false, data, setup, owned.get(), nullptr) != nullptr;
}

// --- the form's rules -----------------------------------------------------------------------------------------

void ReadTextureFormSettings(TextureToolpathData& data)
{
    const QString section = QString::fromLatin1(kTextureFormSection);
    // Each value in the record serves as the starting point, so the order in which a caller fills
    // the record and calls this matters.
    data.Length.ReadFromRegistry(section, QStringLiteral("Length"));
    data.Depth.ReadFromRegistry(section, QStringLiteral("Depth"));
    data.Stepover.ReadFromRegistry(section, QStringLiteral("Stepover"));
    // The overlap is kept under "Stepalong" here, in WriteTextureFormSettings and in the legacy
    // reader; changing the key in one place would lose saved values.
    data.Overlap.ReadFromRegistry(section, QStringLiteral("Stepalong"));
    data.Angle.ReadFromRegistry(section, QStringLiteral("Angle"));
    data.StartDepth = utGetProfileDouble(section, QStringLiteral("StartDepth"), data.StartDepth);
    data.LengthSlider = utGetProfileInt(section, QStringLiteral("LengthSliderVal"), data.LengthSlider);
    data.DepthSlider = utGetProfileInt(section, QStringLiteral("DepthSliderVal"), data.DepthSlider);
    data.StepoverSlider = utGetProfileInt(section, QStringLiteral("StepoverSliderVal"), data.StepoverSlider);
    data.OverlapSlider = utGetProfileInt(section, QStringLiteral("OverlapSliderVal"), data.OverlapSlider);
}

void WriteTextureFormSettings(const TextureToolpathData& data)
{
    const QString section = QString::fromLatin1(kTextureFormSection);
    data.Length.WriteToRegistry(section, QStringLiteral("Length"));
    data.Depth.WriteToRegistry(section, QStringLiteral("Depth"));
    data.Stepover.WriteToRegistry(section, QStringLiteral("Stepover"));
    data.Overlap.WriteToRegistry(section, QStringLiteral("Stepalong"));
    data.Angle.WriteToRegistry(section, QStringLiteral("Angle"));
    utWriteProfileDouble(section, QStringLiteral("StartDepth"), data.StartDepth);
    utWriteProfileInt(section, QStringLiteral("LengthSliderVal"), data.LengthSlider);
    utWriteProfileInt(section, QStringLiteral("DepthSliderVal"), data.DepthSlider);
    utWriteProfileInt(section, QStringLiteral("StepoverSliderVal"), data.StepoverSlider);
    utWriteProfileInt(section, QStringLiteral("OverlapSliderVal"), data.OverlapSlider);
}

int TextureLengthPercent(int position)
{
    // Runs from 100 at position 0 to 5 at position 100, so the lower ratio never reaches zero.
    // Position 50 gives 52.5, cut to 52.
    return Truncate(100.0 - 0.95 * position);
}

int TextureStepoverPercent(int position)
{
    // Runs from 0 to 50: position 33 gives 16.5, cut to 16.
    return Truncate(0.5 * position);
}

int TextureOverlapPercent(int position)
{
    return Truncate(100.0 - position);
}

void ApplyTextureSliders(TextureToolpathData& data)
{
    // Each pair is the lower and upper ratio. For Length, Depth and Overlap the slider moves the
    // lower one, so a higher position widens the spread; for Stepover it moves the upper one.
    // Angle has no slider, so its ratios are left alone.
    data.Length.SetRatios(TextureLengthPercent(data.LengthSlider) / 100.0, 1.0);
    data.Depth.SetRatios(TextureLengthPercent(data.DepthSlider) / 100.0, 1.0);
    data.Stepover.SetRatios(0.0, TextureStepoverPercent(data.StepoverSlider) / 100.0);
    data.Overlap.SetRatios(TextureOverlapPercent(data.OverlapSlider) / 100.0, 1.0);
}

bool AreTextureSettingsInRange(const TextureToolpathData& data)
{
    // Zero passes for the lengths here; ValidateTextureInput is stricter on Length and Stepover.
    // The start depth is tested by magnitude, matching the calculator, which ignores its sign.
    return InRange(data.Length.GetValue(), 0.0, kMaxTextureLength) &&
           InRange(data.Depth.GetValue(), 0.0, kMaxTextureLength) &&
           InRange(data.Stepover.GetValue(), 0.0, kMaxTextureLength) &&
           InRange(data.Overlap.GetValue(), 0.0, kMaxTextureOverlap) &&
           InRange(data.Angle.GetValue(), -kMaxTextureAngle, kMaxTextureAngle) &&
           InRange(std::fabs(data.StartDepth), 0.0, kMaxTextureLength) && SliderInRange(data.LengthSlider) &&
           SliderInRange(data.DepthSlider) && SliderInRange(data.StepoverSlider) && SliderInRange(data.OverlapSlider);
}

bool ValidateTextureInput(const TextureToolpathData& data, const mcTool* tool)
{
    if (!AreTextureSettingsInRange(data) || !(data.Length.GetValue() > 0.0) || !(data.Stepover.GetValue() > 0.0))
        return false;
    // The tool is checked last, so its message appears only when the settings themselves are
    // acceptable; a null tool fails without one.
    return tool && tool->GetToolData().Validate(true, true, false, nullptr);
}
