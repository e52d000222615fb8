/*
 * Turns a flat depth and the tools' cutting data into a stored list of carving depths, and answers
 * questions about each pass on demand. The constructor checks the tools first and builds the
 * depths only if nothing was refused. A refusal empties the list, so the carving getter fails its
 * range check, while the clearance getters test for a refusal themselves. Clearance passes are not
 * stored: their count and depths are recomputed on each call, so both formulas must keep the same
 * 1% rule for a short last step.
 */
#include "engines/vdPassDepthPlanner.h"

#include "engines/vdPassPlannerTool.h"
#include "engines/vdVoronoiDiagram.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>

namespace {

// The stepover answered for a clearance pass that does not exist.
constexpr double kNoStepover = 99999.99;
// A lookup answer above this lies below the clearance tool's profile.
constexpr double kBeyondLookup = 99999.0;

// The clearance tool's flat radius, or its full radius when it has no flat.
double FlatOrFullRadius(const vdPassPlannerTool* tool, bool inMM)
{
    const double flat = tool->GetFlatRadius(inMM);
    return flat > 0.0 ? flat : double(tool->GetRadius(inMM));
}

// The whole part of a non-negative quotient, or -1 when it does not fit a plan.
int WholeCount(double quotient)
{
    // The negated test also catches NaN. The upper bound comes before the cast because converting
    // a double too large for int is undefined.
    if (!(quotient >= 0.0) || quotient > double(vdPassDepthPlanner::kMaxCount))
        return -1;
    return int(std::floor(quotient));
}

} // namespace

// Without a diagram the units come from InMM() and BuildDepths returns without an error: there are
// no carving passes, but clearance passes can still be planned.
vdPassDepthPlanner::vdPassDepthPlanner(vdVoronoiDiagram* diagram, double flatDepth, vdPassPlannerTool* carvingTool,
                                       vdPassPlannerTool* clearanceTool)
    : m_diagram(diagram), m_inMM(diagram ? diagram->IsInMM() : InMM()), m_hasCarvingTool(carvingTool != nullptr),
      m_flatDepth(flatDepth), m_carvingTool(carvingTool), m_clearanceTool(clearanceTool)
{
    if (!CheckTools())
        return;
    if (m_carvingTool)
        BuildDepths();
}

vdPassDepthPlanner::~vdPassDepthPlanner() = default;

void vdPassDepthPlanner::Refuse(const QString& text)
{
    // The first reason is kept; a later refusal does not replace it.
    m_depths.clear();
    if (m_error.isEmpty())
        m_error = text;
}

bool vdPassDepthPlanner::CheckTools()
{
    if (!std::isfinite(m_flatDepth)) {
        Refuse(QStringLiteral("Pass planning refused: the flat depth is not a number"));
        return false;
    }
    if (m_carvingTool) {
        if (!(m_carvingTool->GetStepdown(m_inMM) > 0.0f))
            Refuse(QStringLiteral("Pass planning refused: the carving tool's stepdown must be greater than 0"));
        else if (!(m_carvingTool->GetStepover(m_inMM) > 0.0f))
            Refuse(QStringLiteral("Pass planning refused: the carving tool's stepover must be greater than 0"));
        else if (!(m_carvingTool->GetClearStepover(m_inMM) > 0.0f))
            Refuse(
                QStringLiteral("Pass planning refused: the carving tool's clearance stepover must be greater than 0"));
    }
    if (m_clearanceTool && m_flatDepth > 0.0) {
        if (!(m_clearanceTool->GetStepdown(m_inMM) > 0.0f))
            Refuse(QStringLiteral("Pass planning refused: the clearance tool's stepdown must be greater than 0"));
        else if (!(m_clearanceTool->GetStepover(m_inMM) > 0.0f))
            Refuse(QStringLiteral("Pass planning refused: the clearance tool's stepover must be greater than 0"));
        else if (m_flatDepth / double(m_clearanceTool->GetStepdown(m_inMM)) > double(kMaxCount))
            Refuse(QStringLiteral("Pass planning refused: the clearance tool would need too many passes"));
    }
    return m_error.isEmpty();
}

bool vdPassDepthPlanner::BuildDepths()
{
    m_depths.clear();
    if (!m_diagram || !m_carvingTool)
        return false;
    m_maxClearance = m_diagram->GetMaxClearance();

    double total = m_flatDepth;
    if (total <= 0.0)
        total = m_carvingTool->GetDepthAtRadius(float(m_maxClearance), m_inMM);
    if (!std::isfinite(total)) {
        Refuse(QStringLiteral("Pass planning refused: the carving depth is not a number"));
        return false;
    }
    if (total <= 0.0)
        return true;

    const double stepdown = m_carvingTool->GetStepdown(m_inMM);
    if (!(stepdown > 0.0)) {
        Refuse(QStringLiteral("Pass planning refused: the carving tool's stepdown must be greater than 0"));
        return false;
    }
    // The cap gives a single pass when the stepdown exceeds the total. Both values are above 0
    // here, so the loop below moves forward.
    const double step = std::min(stepdown, total);
    if (total / step > double(kMaxCount)) {
        Refuse(QStringLiteral("Pass planning refused: the carving tool would need too many passes"));
        return false;
    }
    // A total of 10 with a step of 3 gives 3, 6, 9, 10. A total of 9.02 gives 3, 6, 9.02, because
    // the 0.02 left after 9 is under 0.03. Setting the last entry to the total itself ends the
    // loop whatever the rounding.
    double depth = 0.0;
    while (depth < total) {
        double next = depth + step;
        // A remainder under 1% of the step joins the pass before; this also ends a step that passes the total.
        if (total - next < 0.01 * step)
            next = total;
        m_depths.push_back(next);
        depth = next;
    }
    return true;
}

// Works on locals and writes the outputs just before returning true, so a false answer leaves the
// caller's variables untouched.
bool vdPassDepthPlanner::GetCarvePass(int pass, double& depth, double& carvingOffset, double& stepover,
                                      int& offsetCount, double& clearanceOffset, double& boundaryOverlap,
                                      bool& isLast) const
{
    if (!m_carvingTool || pass < 0 || pass >= int(m_depths.size()))
        return false;
    const double pathStepover = m_carvingTool->GetStepover(m_inMM);
    double passStepover = 0.0;
    int count = 0;
    double clearOffset = 0.0;
    double overlap = 0.0;

    const bool last = pass == int(m_depths.size()) - 1;
    const double passDepth = m_depths[size_t(pass)];
    const double offset = double(m_carvingTool->GetRadiusAtDepth(float(passDepth), m_inMM)) + m_allowance;
    passStepover = last ? pathStepover : double(m_carvingTool->GetClearStepover(m_inMM));

    if (m_clearanceTool) {
        double atFlat = m_carvingTool->GetRadiusAtDepth(float(m_flatDepth), m_inMM);
        if (m_carvingTool->GetToolType() == vdPassPlannerTool::kEndMill)
            atFlat *= m_stepFactor;
        clearOffset = atFlat + FlatOrFullRadius(m_clearanceTool, m_inMM);
        // A flat radius of 3 with a stepover of 1 overlaps by 2. A flat no wider than the stepover
        // would give 0 or less, so one stepover is used instead.
        overlap = double(m_clearanceTool->GetFlatRadius(m_inMM)) - pathStepover;
        if (overlap <= 0.0)
            overlap = pathStepover;
        if (!last) {
            // The width from this pass's offset to the radius at the final depth is split into
            // equal steps. For u = 3 and a stepover of 0.8, n is 3 and the 0.6 left exceeds 0.2,
            // so 4 steps of 0.75 result. A remainder of a quarter stepover or less widens the
            // steps instead.
            const double u = double(m_carvingTool->GetRadiusAtDepth(float(m_depths.back()), m_inMM)) - offset;
            if (u > 0.25 * passStepover) {
                int n = WholeCount(u / passStepover);
                if (n < 0)
                    return false;
                if (u - n * passStepover > 0.25 * passStepover)
                    ++n;
                n = std::max(n, 1);
                passStepover = u / n;
                count = n;
            }
        }
    } else if (m_maxClearance >= offset) {
        // With a maximum clearance of 10, an offset of 2 and a stepover of 3, n is 2 and the count
        // 4: 2, 5, 8 and 11, the last past the widest clearance. The limit on n leaves room for
        // the added 2.
        const int n = WholeCount((m_maxClearance - offset) / passStepover);
        if (n < 0 || n > kMaxCount - 2)
            return false;
        count = n + 2;
    }

    depth = passDepth;
    carvingOffset = offset;
    stepover = passStepover;
    offsetCount = count;
    clearanceOffset = clearOffset;
    boundaryOverlap = overlap;
    isLast = last;
    return true;
}

int vdPassDepthPlanner::GetNumClearancePasses() const
{
    if (!m_clearanceTool || m_flatDepth <= 0.0 || IsRefused())
        return 0;
    // A flat depth of 10 with a stepdown of 3 gives 4 passes; 9.02 gives 3, as the 0.02 left is
    // within 1% of the step.
    const double a = std::min(double(m_clearanceTool->GetStepdown(m_inMM)), m_flatDepth);
    int n = WholeCount(m_flatDepth / a);
    if (n < 0)
        return 0;
    if (m_flatDepth - n * a > 0.01 * a)
        ++n;
    return std::max(n, 1);
}

double vdPassDepthPlanner::GetPassDepth(int pass) const
{
    if (!m_clearanceTool || IsRefused())
        return 0.0;
    const float c = m_clearanceTool->GetStepdown(m_inMM);
    const double depth = double(c) * (pass + 1);
    // Matches the pass count: at 9.02 and 3, the third pass computes 9, which is above 8.99, and
    // so goes to the full 9.02.
    if (m_flatDepth - 0.01 * double(c) < depth)
        return m_flatDepth;
    return depth;
}

bool vdPassDepthPlanner::GetPassOffsets(int pass, double& depth, double& offset, double& stepover) const
{
    const int passes = GetNumClearancePasses();
    // Unlike GetCarvePass, this sets the outputs on failure too.
    if (passes == 0 || pass < 0 || pass >= passes) {
        depth = 0.0;
        offset = 0.0;
        stepover = kNoStepover;
        return false;
    }
    const double passDepth = GetPassDepth(pass);

    double d = 0.0;
    if (!m_carvingTool) {
        double r = m_clearanceTool->LookupRadiusAtDepth(float(passDepth), m_inMM);
        if (r > kBeyondLookup)
            r = m_clearanceTool->GetRadius(m_inMM);
        d = r - double(m_clearanceTool->GetFlatRadius(m_inMM));
    } else if (m_carvingTool->GetToolType() == vdPassPlannerTool::kEndMill) {
        d = double(m_carvingTool->GetRadiusAtDepth(float(passDepth), m_inMM)) * m_stepFactor;
    } else {
        d = m_carvingTool->GetRadiusAtDepth(float(passDepth), m_inMM);
        if (pass != passes - 1) {
            // Passes before the last move out by a clearance stepover, up to a cap taken at the
            // flat depth. With no flat, a stepover of 1.5 and a cap of 5, a radius of 2 gives 3.5
            // and a radius of 4 gives 5, not 5.5.
            const double flat = m_carvingTool->GetFlatRadius(m_inMM);
            const double cap = double(m_carvingTool->GetRadiusAtDepth(float(m_flatDepth), m_inMM)) - flat;
            d = std::min(d + double(m_carvingTool->GetClearStepover(m_inMM)) - flat, cap);
        }
    }

    // A round-tipped clearance tool without a flat is offset by its full radius.
    double tip = m_clearanceTool->GetFlatRadius(m_inMM);
    if (m_clearanceTool->GetToolType() == vdPassPlannerTool::kRoundTipped && !(tip > 0.0))
        tip = m_clearanceTool->GetRadius(m_inMM);
    depth = passDepth;
    offset = d + tip;
    stepover = m_clearanceTool->GetStepover(m_inMM);
    return true;
}
