// Curve fitting of contour groups through the approximation library.

#include "engines/powerapx/src/ApxFrontEnd.h"
#include "geometry/vdArcFittedContourGroupBuilder.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdSpan.h"
#include "util/utMessageSink.h"

#include <algorithm>
#include <memory>

namespace {

// Turns contours into polygons, passes them to the approximation library and collects what it fits
// through a builder. The order within a run matters: CurveFit sets the parameters, each curve is
// begun and then sampled, RunIntoBuilder approximates, and the builder hands over its group. The
// library holds the begun curves between these calls, so two runs must not be interleaved.
// CurveFit either samples all contours into one run or fits them one at a time, going through
// FitContourSplitAtCorners where corners have to survive.
long long s_sampledPoints = 0;

bool SamplePoint(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    // The flag belongs to one SampleContour call, so the opening point of each contour gets
    // through although it starts a span.
    bool& first = *static_cast<bool*>(user);
    if (kind != 0 || first) {
        apx::AddPoint(p.x, p.y);
        ++s_sampledPoints;
    }
    first = false;
    return true;
}

// The contour's polygon at tol into the last curve of the library: the first point, then every point that does
// not start a span, so that span joints are passed once.
void SampleContour(const vdContour& c, double tol)
{
    bool first = true;
    c.Polygonize(SamplePoint, &first, false, tol);
}

// Runs the library into the builder; an exception escaping it is reported and counts as a failure. The curve
// list is discarded after every run, so that a failed run leaves nothing behind for the next one.
bool RunIntoBuilder(vdArcFittedContourGroupBuilder& builder)
{
    bool ok = false;
    try {
        ok = apx::Approximate(builder);
    } catch (...) {
        utPlainMessageBox(QStringLiteral("Internal Error - 0x39DF"));
        ok = false;
    }
    apx::CleanUp();
    return ok;
}

} // namespace

void vdContourGroup::SampleForFit(const vdContour& contour, double tol)
{
    SampleContour(contour, tol);
}

long long vdContourGroup::TakeSampledPointCount()
{
    const long long n = s_sampledPoints;
    s_sampledPoints = 0;
    return n;
}

// Sets no library parameters itself: the run uses those set last, which CurveFit does before its
// loop.
vdContour* vdContourGroup::FitContour(const vdContour* contour, double samplingTol) const
{
    if (!contour)
        return nullptr;
    const bool closed = contour->IsClosed();
    apx::BeginCurve(closed);
    apx::SetCurveFlags(!closed, !closed);
    SampleContour(*contour, samplingTol);
    const vdContour* head = GetHead();
    vdArcFittedContourGroupBuilder builder(head ? head->GetTolerance() : contour->GetTolerance());
    RunIntoBuilder(builder);
    std::unique_ptr<vdContourGroup> fitted(builder.TakeGroup());
    // RemoveHead takes the contour out before the temporary group is destroyed, so the caller
    // becomes its owner.
    if (fitted && fitted->Count() == 1)
        return fitted->RemoveHead();
    return contour->Clone();
}

vdContour* vdContourGroup::FitContourSplitAtCorners(const vdContour* contour, double samplingTol, double angle,
                                                    double minSpan) const
{
    // Written as a negated comparison so that a NaN angle is rejected too.
    if (!contour || !(angle > 0.0))
        return nullptr;
    std::unique_ptr<vdContour> work(contour->Clone());
    if (!work)
        return nullptr;
    POSITION corner = work->FindNextCorner(nullptr, angle, minSpan);
    if (!corner)
        return contour->Clone();
    // Starting a closed contour at a corner keeps a smooth stretch across the old start in one
    // piece. With spans A B C D and corners at B and D, the pieces become B C and D A.
    if (work->IsClosed())
        work->SetStartSpan(vdContour::GetAt(corner));
    auto result = std::make_unique<vdContour>(-1, contour->GetTolerance());
    const int spanCount = work->Count();

    POSITION pieceStart = work->GetHeadPosition();
    while (pieceStart) {
        // A corner position is the first span of the next piece; null means that this piece runs
        // to the end of the contour.
        POSITION next = work->FindNextCorner(pieceStart, angle, minSpan);
        auto piece = std::make_unique<vdContour>(-1, contour->GetTolerance());
        int count = 0;
        bool failed = false;
        for (POSITION pos = pieceStart; pos && pos != next;) {
            // No piece can hold more spans than the whole contour, so this bounds the walk.
            if (++count > spanCount) {
                failed = true;
                break;
            }
            vdSpan* copy = vdContour::GetNext(pos)->Clone();
            if (!copy || !piece->AppendSpan(copy)) {
                // A span that was not appended still belongs to this loop.
                delete copy;
                failed = true;
                break;
            }
        }
        if (failed)
            return contour->Clone();
        if (piece->Count() == 1 && piece->GetFirstSpan()->IsLineType()) {
            result->AppendContour(piece.release());
        } else {
            std::unique_ptr<vdContour> fit(FitContour(piece.get(), samplingTol));
            // One piece that cannot be fitted discards the pieces done so far, so the caller gets
            // a fitted contour or a plain copy, not a mixture.
            if (!fit || fit->IsEmpty() || fit->IsSinglePoint())
                return contour->Clone();
            result->AppendContour(fit.release());
        }
        pieceStart = next;
    }
    return result.release();
}

vdContourGroup* vdContourGroup::CurveFit(int kind, double left, double right, bool transitions, bool voronoiBand,
                                         bool keepDirections, bool perContour, double cornerAngle,
                                         double minSpan) const
{
    if (IsEmpty())
        return nullptr;
    if (left <= 0.0 && right <= 0.0)
        left = right = GetHead()->GetTolerance();
    // The wider side sets the sampling: left 0.02 and right 0.01 give a half width of 0.02 and
    // polygons at 0.01.
    const double halfWidth = std::max(left, right);
    const double samplingTol = 0.5 * halfWidth;

    // The contours are fitted from a copy, which the containment tree may orient.
    std::unique_ptr<vdContourGroup> work(Clone());
    // Clone leaves out empty contours, so the copy can be empty although this group is not.
    if (!work || work->IsEmpty())
        return nullptr;
    bool voronoi = false;
    if (work->Count() >= 2 && work->OpenCount() == 0) {
        voronoi = voronoiBand;
        if (voronoi && !keepDirections) {
            // The tree is built only for its effect on the contours of work and is destroyed at
            // once.
            vdContourTree tree(work.get(), false, true, true, halfWidth);
        }
    }

    const int elementType = kind == 1 ? 4 : kind == 2 ? 1 : 2;
    // The band is passed as signed distances, left positive and right negative: 0.02 and 0.01
    // become 0.02 and -0.01. It is set once for all the runs of the per-contour loop below.
    apx::SetParameters(elementType, left, -right, transitions, true, voronoi);

    auto result = std::make_unique<vdContourGroup>(true);
    if (!perContour) {
        for (POSITION pos = work->GetHeadPosition(); pos;) {
            const vdContour* c = GetNext(pos);
            apx::BeginCurve(c->IsClosed());
            SampleContour(*c, samplingTol);
        }
        vdArcFittedContourGroupBuilder builder(work->GetHead()->GetTolerance());
        if (!RunIntoBuilder(builder))
            return nullptr;
        // AppendGroup moves the contours over and deletes the builder's group.
        result->AppendGroup(builder.TakeGroup());
        return result.release();
    }

    for (POSITION pos = work->GetHeadPosition(); pos;) {
        const vdContour* c = GetNext(pos);
        vdContour* fitted = nullptr;
        if (cornerAngle > 0.0 && c->HasCorner(cornerAngle, minSpan))
            fitted = work->FitContourSplitAtCorners(c, samplingTol, cornerAngle, minSpan);
        else
            fitted = work->FitContour(c, samplingTol);
        result->AddTail(fitted);
    }
    return result.release();
}
