/*
 * Turns vectors into 3D polylines that follow them while sinking along a depth profile, and
 * publishes these as one toolpath. The calculator gathers the contours; the builder works out one
 * pass count and one ramp profile for all of them, and ShapeFlute walks each contour and the
 * profile together by arc length. The resulting one-pass flute is then stacked into several passes
 * when the tool needs them. Flute depths are negative Z values from 0 down to -CutDepth, with the
 * start depth kept apart from them. The parameters are stored on the toolpath, which lets a
 * recalculation run the same calculator again.
 */
#include "strategies/FlutingToolpath.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdSpan.h"
#include "geometry/utPointReducer.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned kNoVectorsSelected = 102;
// Samples of one section of a ramp: at least this many, at most 50 on a one-span line and 1000 on anything else.
constexpr int kMinSamples = 10;
constexpr int kMaxSamplesOnLine = 50;
constexpr int kMaxSamplesOnCurve = 1000;

// The units tolerance t: 0.001 mm or 0.00004 inch.
double UnitsTolerance()
{
    // The other small lengths are multiples of t: samples aim at 10 t apart (0.01 mm), while 50 t
    // (0.05 mm or 0.002 inch) is the thinning tolerance and the shortest vector that gets a ramp.
    return InMM() ? 0.001 : 0.00004;
}

// A polyline walked by arc length in its own plane (x, y of the span ends).
class PolylineWalk
{
public:
    // Fills two lists of equal size: the points and the running length up to each, starting at 0
    // and never falling. Only span ends are taken, so a curve would be measured along its chords;
    // callers pass polygonised contours. An empty contour leaves both lists empty.
    explicit PolylineWalk(const vdContour& contour)
    {
        if (contour.IsEmpty())
            return;
        m_points.push_back(contour.StartPoint2D());
        m_lengths.push_back(0.0);
        for (POSITION pos = contour.GetHeadPosition(); pos;) {
            const vdSpan* span = vdContour::GetNext(pos);
            const gePoint2 p = span->EndPoint2D();
            // q refers into m_points, so the new length is worked out before the push_back that
            // may move the elements.
            const gePoint2& q = m_points.back();
            m_lengths.push_back(m_lengths.back() + std::hypot(p.x - q.x, p.y - q.y));
            m_points.push_back(p);
        }
    }
    double Length() const { return m_lengths.empty() ? 0.0 : m_lengths.back(); }
    bool IsEmpty() const { return m_points.empty(); }
    // The point at the distance along the polyline, clamped to its ends.
    gePoint2 At(double distance) const
    {
        if (m_points.empty())
            return gePoint2();
        // Written as a negation so that a NaN distance also gives the start point.
        if (!(distance > 0.0))
            return m_points.front();
        if (distance >= m_lengths.back())
            return m_points.back();
        // The first running length above the distance ends the wanted span. The two checks above
        // keep i between 1 and the last index. With lengths 0, 3, 7 and a distance of 5, i is 2,
        // the span is 4 long and f is 0.5.
        const auto it = std::upper_bound(m_lengths.begin(), m_lengths.end(), distance);
        const size_t i = size_t(it - m_lengths.begin());
        const double span = m_lengths[i] - m_lengths[i - 1];
        const double f = span > 0.0 ? (distance - m_lengths[i - 1]) / span : 0.0;
        const gePoint2& a = m_points[i - 1];
        const gePoint2& b = m_points[i];
        return gePoint2(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
    }

private:
    std::vector<gePoint2> m_points;
    std::vector<double> m_lengths;
};

// The most samples of a section: 50 when the vector is one span of a line type, else 1000.
int SampleLimit(const vdContour& vector)
{
    // On a single straight line the samples only have to follow the depth profile; elsewhere they
    // must follow the plan shape too, hence the higher limit.
    return vector.Count() == 1 && vector.GetFirstSpan()->IsLineType() ? kMaxSamplesOnLine : kMaxSamplesOnCurve;
}

// trunc(length / (10 t)) within [10, limit].
int SampleCount(double length, double t, int limit)
{
    // Compared as a double before the cast, so a huge length cannot overflow the int. At t =
    // 0.001, a length of 5 gives about 500 samples, 0.05 is raised to 10, and 100 is cut to the
    // limit.
    const double steps = length / (10.0 * t);
    const int n = steps < double(limit) ? int(steps) : limit;
    return std::clamp(n, kMinSamples, limit);
}

gePoint3 At3(const PolylineWalk& walk, double distance, double z)
{
    return gePoint3(walk.At(distance), z);
}

// Depth of the ramp profile at its arc length (its y there).
double ProfileDepth(const PolylineWalk& profile, double distance)
{
    // The profile is drawn in a plane of its own, where y is the depth as a negative number, ready
    // for use as Z.
    return profile.At(distance).y;
}

// What both ramp shapes walk: the vector and the profile by arc length, the profile's length and the sample limit.
struct FluteWalk
{
    FluteWalk(const vdContour& profile, const vdContour& vector)
        : along(vector), depth(profile), profileLength(depth.Length()), limit(SampleLimit(vector))
    {
    }
    // The vector's point at `distance` at the depth of the profile at `share` of its length.
    gePoint3 Ramp(double distance, double share) const
    {
        // The share is taken of the profile's arc length, not of its x. On a straight profile the
        // two agree: share 0.5 at a cut depth of 4 gives -2. On the smooth curve they differ,
        // since its steeper part uses up more length.
        return At3(along, distance, ProfileDepth(depth, profileLength * share));
    }
    const double t = UnitsTolerance();
    PolylineWalk along;
    // Must stay declared before profileLength: members are initialised in the order of
    // declaration, and that initialiser reads this one.
    PolylineWalk depth;
    double profileLength;
    int limit;
};

} // namespace

// The passes later become equal shares of the depth, so a dropped rest makes each one slightly
// deeper than passDepth. A depth of 6.1 at 3 gives 2 passes of 3.05, as the rest of 0.1 is within
// 0.15; a depth of 10 at 3 leaves a rest of 1 and gives 4 passes of 2.5.
int FlutePassCount(double depth, double passDepth)
{
    const double d = std::fabs(depth);
    if (!(passDepth > 0.0) || !std::isfinite(d))
        return 1;
    const double quotient = d / passDepth;
    // The cap keeps the cast to int in range when the pass depth is tiny.
    int passes = quotient < 1e6 ? int(quotient) : 1000000;
    // A rest of exactly a twentieth of a pass, as typed in decimals, is not above it.
    if (d - passes * passDepth > 0.05 * passDepth * (1.0 + 1e-9) && passes < 1000000)
        ++passes;
    // A zero depth, or one within a twentieth of a pass, counts 0 up to here and still needs its
    // one pass.
    return std::max(1, passes);
}

std::unique_ptr<vdContour> MakeFluteRampProfile(const mcFlutingParameterData& data, double tolerance)
{
    const double c = data.CutDepth;
    vdContour curve(0, tolerance);
    curve.AppendPoint(0.0, 0.0);
    // The x range of 0 to 100 is only a scale, while y is the real depth. The smooth curve's last
    // control point lies at full depth like its end, so the ramp levels out there and runs into
    // the flat part without a kink.
    if (data.RampType == 0)
        curve.LineTo(gePoint3(100.0, -c, 0.0));
    else
        curve.BezierTo(gePoint2(100.0, -c), gePoint2(12.5, -c / 4.0), gePoint2(50.0, -c));
    // Turned into lines because PolylineWalk looks at span ends only; the raw curve would be
    // walked as one straight chord.
    return std::unique_ptr<vdContour>(curve.CreatePolygonizedCopy(tolerance, 0.0));
}

// Samples the ramp over the first a of the vector, then the level part from a to b, and thins the
// result. With a equal to 0 all ramp samples share the start point and form a vertical plunge to
// full depth.
std::unique_ptr<vdContour> RampFluteStart(const vdContour* profile, const vdContour* vector, double a, double b,
                                          const mcFlutingParameterData& data)
{
    if (!profile || !vector || vector->IsEmpty())
        return nullptr;
    const FluteWalk walk(*profile, *vector);
    auto flute = std::make_unique<vdContour>(0, walk.t);
    flute->AppendPoint(At3(walk.along, 0.0, 0.0));
    // The count comes from the whole length b, not from a, so a short ramp is sampled more densely
    // than the rest of the flute.
    const int n = SampleCount(b, walk.t, walk.limit);
    // Starts at 1 because the start point at Z 0 is already in place. The last step has a share of
    // exactly 1 and so lands on the profile's end, at full depth.
    for (int i = 1; i <= n; ++i)
        flute->LineTo(walk.Ramp(a * i / n, double(i) / n), NormalLine);
    // Skipped when the ramp takes up the whole vector, as with flute type 0.
    if (b > a) {
        const int m = SampleCount(b - a, walk.t, walk.limit);
        for (int j = 1; j <= m; ++j)
            flute->LineTo(At3(walk.along, a + (b - a) * j / m, -data.CutDepth), NormalLine);
    }
    // Replaces the dense samples by fewer lines within 50 t. When no copy comes back, the
    // unthinned flute is still usable and is returned instead.
    std::unique_ptr<vdContour> merged(flute->CreateTolerancedCopy(50.0 * walk.t));
    return merged ? std::move(merged) : std::move(flute);
}

// Samples the way down, the level middle and the way up into one list, then reduces it to lines.
// For b = 10 and a = 3 the flute sinks over 0 to 3, stays level to 7 and rises to 10.
std::unique_ptr<vdContour> RampFluteEnds(const vdContour* profile, const vdContour* vector, double a, double b,
                                         const mcFlutingParameterData& data)
{
    if (!profile || !vector || vector->IsEmpty())
        return nullptr;
    const FluteWalk walk(*profile, *vector);
    const double t = walk.t;
    // Limited to half the length so that the two ramps never overlap. For b = 10 and a = 8 each
    // ramp is 5 long, the middle vanishes and full depth is reached only at the midpoint.
    const double ramp = std::min(a, b / 2.0);

    std::vector<gePoint3> samples;
    samples.push_back(At3(walk.along, 0.0, 0.0));
    const int n = SampleCount(b, t, walk.limit);
    for (int i = 1; i <= n; ++i)
        samples.push_back(walk.Ramp(ramp * i / n, double(i) / n));
    const double middle = b - 2.0 * ramp;
    if (b > 2.0 * ramp) {
        const int m = SampleCount(middle, t, walk.limit);
        for (int j = 1; j <= m; ++j)
            samples.push_back(At3(walk.along, ramp + middle * j / m, -data.CutDepth));
    }
    // Where the rising ramp begins, 7 in the example of a = 3 and b = 10.
    const double outStart = ramp + std::max(0.0, middle);
    // The share runs from 1 back to 0, which reads the profile backwards and mirrors the first
    // ramp. It starts at 1 because the sample at full depth is already the last in the list.
    for (int i = 1; i <= n; ++i)
        samples.push_back(walk.Ramp(outStart + ramp * i / n, 1.0 - double(i) / n));

    // The runs of the reducer become lines; a sample that ends a run is dropped, the next run starting at the end
    // of the one taken.
    auto flute = std::make_unique<vdContour>(0, t);
    flute->AppendPoint(samples.front());
    utPointReducer reducer(50.0 * t);
    reducer.AddPoint(samples.front());
    for (size_t k = 1; k < samples.size(); ++k) {
        if (reducer.AddPoint(samples[k]))
            continue;
        gePoint3 from, to;
        if (reducer.TakeSegment(from, to))
            flute->LineTo(to, NormalLine);
    }
    // The last run was not ended by a further sample, so it is taken here; without this the flute
    // would lack its final line. A run holding only its start point has no line to give.
    if (reducer.GetPointCount() > 1) {
        gePoint3 from, to;
        if (reducer.TakeSegment(from, to))
            flute->LineTo(to, NormalLine);
    }
    return flute;
}

// For 3 passes of a flute 6 deep, the copies reach 2, 4 and 6, and the second is reversed. Flutes
// with ramps at both ends start and end at Z 0 in every pass, so their passes meet without a link;
// a flute that ends at full depth needs a link down to the next pass.
std::unique_ptr<vdContour> StackFlutePasses(const vdContour* flute, int passes)
{
    if (!flute || flute->IsEmpty())
        return nullptr;
    const int p = std::max(1, passes);
    const double t = UnitsTolerance();
    std::unique_ptr<vdContour> joined;
    for (int k = 1; k <= p; ++k) {
        // Scaling and reversing change the contour in place, so each pass works on a fresh copy.
        std::unique_ptr<vdContour> piece(flute->Clone());
        if (!piece)
            return nullptr;
        // The last pass is left unscaled and so keeps its exact depth.
        if (k < p)
            piece->ScaleZ(double(k) / p);
        // Counted from the last pass so that the final cut runs in the vector's own direction.
        // With 2 passes it is therefore the first that is reversed.
        if ((p - k) % 2 == 1)
            piece->Reverse();
        if (!joined) {
            joined = std::move(piece);
            continue;
        }
        const gePoint3 start = piece->StartPoint3D();
        if (!joined->EndPoint3D().IsCoincident(start, t))
            joined->LineTo(start, kFlutePassLinkType);
        // A lone point has no line to append; the link above has already led to it.
        if (piece->GetFirstSpan()->Type() == Point)
            continue;
        for (POSITION pos = piece->GetHeadPosition(); pos;) {
            const vdSpan* span = vdContour::GetNext(pos);
            joined->AppendLine(span->StartPoint3D(), span->EndPoint3D(), span->Type());
        }
    }
    return joined;
}

std::unique_ptr<vdContour> ShapeFlute(const vdContour* vector, const mcFlutingParameterData& data, int passes,
                                      const vdContour* profile, vdContourGroup* preview)
{
    if (!vector || vector->IsEmpty())
        return nullptr;
    const double t = UnitsTolerance();
    // Too short to ramp along. It returns before the flute type is looked at, so even an unknown
    // type gives a point here.
    if (vector->IsSinglePoint() || vector->Length() < 50.0 * t) {
        auto plunge = std::make_unique<vdContour>(0, t);
        plunge->AppendPoint(gePoint3(vector->StartPoint2D(), -data.CutDepth));
        return plunge;
    }
    std::unique_ptr<vdContour> lines(vector->CreatePolygonizedCopy(t, 0.0));
    if (!lines || lines->IsEmpty())
        return nullptr;
    // Measured on the lines that are walked, not on the original vector, so that the ramp ends and
    // the flute's end fall on the same scale.
    const double length = PolylineWalk(*lines).Length();
    std::unique_ptr<vdContour> flute;
    switch (data.FluteType) {
    case 0:
        flute = RampFluteStart(profile, lines.get(), length, length, data);
        break;
    case 1: {
        // RampRatio is a fraction of the length: 0.25 of a 40 long vector gives a ramp of 10. A
        // ramp longer than the vector is cut to its length below, and then does reach full depth
        // at the end.
        const double ramp = data.UseRampRatio ? length * data.RampRatio : data.RampLength;
        flute = RampFluteStart(profile, lines.get(), std::min(length, ramp), length, data);
        break;
    }
    case 2: {
        // The share covers both ramps together, hence the half: 0.25 of 40 gives 5 at each end.
        const double ramp = data.UseRampRatio ? length * data.RampRatio * 0.5 : data.RampLength;
        flute = RampFluteEnds(profile, lines.get(), std::min(length, ramp), length, data);
        break;
    }
    default:
        return nullptr;
    }
    if (!flute)
        return nullptr;
    // Copied before stacking, as the further passes would only retrace the same line in plan.
    if (preview)
        if (vdContour* copy = flute->Clone())
            preview->AddTail(copy);
    if (passes < 2)
        return flute;
    return StackFlutePasses(flute.get(), passes);
}

mcContourGroupToolpath* BuildFlutingToolpath(const vdContourGroup* contours, const veEntityGroup* sources,
                                             const mcFlutingParameterData& data, const mcToolpathPosData& position,
                                             const mcTool* tool, vdProgress* /*progress*/, vdContourGroup* preview)
{
    if (!contours || contours->IsEmpty() || !tool)
        return nullptr;
    const bool inMM = InMM();
    // The pass depth is asked for in the job's units, to match CutDepth.
    const int passes = FlutePassCount(data.CutDepth, double(tool->GetStepdown(inMM)));
    const std::unique_ptr<vdContour> profile = MakeFluteRampProfile(data, UnitsTolerance());
    if (!profile)
        return nullptr;
    auto flutes = std::make_unique<vdContourGroup>(true);
    // A contour that gives no flute is left out without failing the others.
    for (POSITION pos = contours->GetHeadPosition(); pos;) {
        std::unique_ptr<vdContour> flute = ShapeFlute(vdContourGroup::GetNext(pos), data, passes, profile.get(), preview);
        if (flute)
            flutes->AddTail(flute.release());
    }
    if (flutes->IsEmpty())
        return nullptr;
    OptimiseContourListOrder(*flutes, 3, gePoint3(position.m_homeX, position.m_homeY, position.m_homeZ));

    // The cut depths are already in the flutes' own Z, so the only depth listed is 0.
    mcToolpathDepths depths;
    depths.m_startDepth = data.StartDepth;
    depths.AddDepth(0.0);
    const mcRampingData ramping;
    auto toolpath = std::make_unique<mcContourGroupToolpath>(data.Name, tool->Clone(tool->IsInMM()), depths, false,
                                                             false, position, &ramping, flutes.get(),
                                                             sources ? sources->Clone() : nullptr);
    if (toolpath->IsEmpty())
        return nullptr;
    // Storing takes a record it may change, while the caller's is const, so a copy is passed.
    mcFlutingParameterData stored(data);
    StoreFlutingParameters(QString::fromLatin1(kFlutingToolpathType), toolpath.get(), stored);
    return toolpath.release();
}

bool CalculateFlutingToolpath(bool interactive, mcFlutingParameterData* data, const mcToolpathPosData* position,
                              const mcTool* tool, vdProgress* progress, bool makePreview)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document || !data || !position)
        return false;
    std::unique_ptr<veEntityGroup> group = document->GetSelectionGroup();
    if (!group || group->GetCount() == 0) {
        if (interactive)
            utMessageBoxId(kNoVectorsSelected);
        return false;
    }
    bool flag = false;
    std::unique_ptr<vdContourGroup> contours = document->GetEntityGroupContours(group.get(), &flag, true);
    if (!contours || contours->IsEmpty())
        return false;
    std::unique_ptr<vdContourGroup> preview;
    if (makePreview)
        preview = std::make_unique<vdContourGroup>(true);
    std::unique_ptr<mcToolpath> toolpath(
        BuildFlutingToolpath(contours.get(), group.get(), *data, *position, tool, progress, preview.get()));
    contours.reset();
    group.reset();
    // A nil identifier means a new toolpath; any other names the one being recalculated, and
    // decides below between adding, replacing and clearing up.
    const UUID edited = data->ToolpathUUID;
    if (!toolpath) {
        if (edited != UUID())
            document->RemoveToolpathPreview(edited, true);
        EndWithoutToolpath(interactive, false, true, edited);
        return false;
    }
    // Without a composite model, or when the projection yields nothing, the unprojected toolpath
    // is published.
    if (data->ProjectToolpath) {
        if (cmMeshModel* model = GetStrategyHost().GetCompositeModel()) {
            std::unique_ptr<mcToolpath> projected(
                ProjectToolpathOntoModel(toolpath.get(), model, GetDefaultTolerance(InMM(), 0), progress));
            if (projected)
                toolpath = std::move(projected);
        }
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* published = toolpath.release();
    if (edited == UUID()) {
        manager.AddToolpath(published);
    } else {
        // The identifier has to be set first, since the manager is given only the new toolpath and
        // has nothing else to tell which one it replaces.
        published->SetUUID(edited);
        manager.ReplaceToolpath(published, false);
    }
    // Done after publishing because the preview is filed under the published toolpath's
    // identifier.
    if (preview) {
        SetPreviewCutWidths(preview.get(), *tool);
        const UUID id = published->GetUUID();
        document->SetToolpathPreview(std::move(preview), &id, 1, 0.0, InMM(), false);
    }
    return true;
}

bool StoreFlutingParameters(const QString& toolpathType, mcToolpath* toolpath, mcFlutingParameterData& data)
{
    // When the record cannot be written, the two strings are not set either.
    if (!toolpath || !data.WriteParameters(toolpath))
        return false;
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kFlutingEditingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
    return true;
}

bool ReadFlutingParameters(mcToolpath* toolpath, mcFlutingParameterData& data, mcTool** tool)
{
    return ReadStrategyRecord(toolpath, data, tool);
}

bool RecalculateFlutingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup)
{
    return RecalculateStrategyRecord<mcFlutingParameterData>(
        toolpath, [&setup](mcFlutingParameterData& data, const mcTool* tool) {
            return CalculateFlutingToolpath(false, &data, &setup, tool, nullptr, true);
        });
}

bool CheckFlutingRampShare(const mcFlutingParameterData& data)
{
    // Type 0 ramps over the whole vector and a ramp given as a length uses no share, so the ratio
    // is not looked at.
    if (data.FluteType == 0 || !data.UseRampRatio)
        return true;
    // A NaN fails both comparisons and is refused. A share of 1 is allowed: with ramps at both
    // ends each takes half the vector.
    if (data.RampRatio > 0.0 && data.RampRatio <= 1.0)
        return true;
    utMessageBoxId(kFlutingRampShareBad);
    return false;
}

// All keys but CutDepth fall back to what the record already holds, so it must carry its defaults
// before this call.
void ReadFlutingFormSettings(mcFlutingParameterData& data)
{
    const QString section = QString::fromLatin1(kFlutingFormSection);
    data.CutDepth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 1.0);
    data.FluteType = utGetProfileInt(section, QStringLiteral("FluteType"), data.FluteType);
    data.RampType = utGetProfileInt(section, QStringLiteral("RampType"), data.RampType);
    data.UseRampRatio = utGetProfileBool(section, QStringLiteral("UseRampRatio"), data.UseRampRatio);
    data.RampRatio = utGetProfileDouble(section, QStringLiteral("RampRatio"), data.RampRatio);
    data.RampLength = utGetProfileDouble(section, QStringLiteral("RampLength"), data.RampLength);
}

// The key names must match those in ReadFlutingFormSettings, or a value falls back to its default
// the next time.
void WriteFlutingFormSettings(const mcFlutingParameterData& data)
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    const QString section = QString::fromLatin1(kFlutingFormSection);
    utWriteProfileDouble(section, QStringLiteral("CutDepth"), data.CutDepth);
    utWriteProfileInt(section, QStringLiteral("FluteType"), data.FluteType);
    utWriteProfileInt(section, QStringLiteral("RampType"), data.RampType);
    utWriteProfileBool(section, QStringLiteral("UseRampRatio"), data.UseRampRatio);
    utWriteProfileDouble(section, QStringLiteral("RampRatio"), data.RampRatio);
    utWriteProfileDouble(section, QStringLiteral("RampLength"), data.RampLength);
}
