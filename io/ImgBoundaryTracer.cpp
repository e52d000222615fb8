/*
 * Finds the outlines of one colour index in an indexed image, as polygons of pixel corners.
 * TraceColour scans the rows for start pixels, TraceBoundary decides whether a start lies on an
 * outer edge or on a hole, and FollowBoundary walks from pixel to pixel and collects the corners.
 * The walk writes 255 into the pixels it leaves, and both the scan and later walks read these
 * marks; TraceColour puts the index back before it hands over a list. The two settings at the end
 * are shared by the whole process and play no part in the walk.
 */
#include "io/ImgBoundaryTracer.h"

#include "io/imgIndexedImage.h"
#include "util/utProfile.h"
#include "util/utProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kVisited = 255;
constexpr int kNoCorner = 4;
constexpr int kReturnsAllowed = 3; // the third return to the start in the wrong state fails the walk

// Directions: 0 down (row + 1), 1 right (column + 1), 2 up (row - 1), 3 left (column - 1).
constexpr int kStepX[4] = {0, 1, 0, -1};
constexpr int kStepY[4] = {1, 0, -1, 0};

// The directions tried from each state, in order.
constexpr int kTryOrder[4][4] = {{3, 2, 1, 0}, {0, 3, 2, 1}, {1, 0, 3, 2}, {2, 1, 0, 3}};

// The corners added when moving from a state in a direction. Corner codes relative to the current pixel
// (x, y): 0 = (x, y+1), 1 = (x, y), 2 = (x+1, y), 3 = (x+1, y+1), 4 = nothing.
constexpr int kCorners[4][4][3] = {
    {{1, 2, 3}, {1, 2, 4}, {1, 4, 4}, {4, 4, 4}},
    {{4, 4, 4}, {0, 1, 2}, {0, 1, 4}, {0, 4, 4}},
    {{3, 4, 4}, {4, 4, 4}, {3, 0, 1}, {3, 0, 4}},
    {{2, 3, 4}, {2, 4, 4}, {4, 4, 4}, {2, 3, 0}},
};
constexpr int kCornerX[4] = {0, 0, 1, 1};
constexpr int kCornerY[4] = {1, 0, 0, 1};

// The walk's state is the direction back to the pixel it came from: after a step right (1) the
// state is 3, left. Each row of kTryOrder therefore begins with a left turn and ends with the way
// back.
constexpr int Opposite(int d)
{
    return (d + 2) % 4;
}

const QString kSection = QStringLiteral("TraceBitmap");
double s_cornerLimit = imgTraceSettings::kDefaultCornerLimit;
double s_pixelTolerance = imgTraceSettings::kDefaultPixelTolerance;

} // namespace

// Without an image both limits are -1, so Qualifies rejects every coordinate before it touches the
// image.
ImgBoundaryTracer::ImgBoundaryTracer(imgIndexedImage* image, bool ownsImage, bool halfResolution)
    : m_image(image), m_ownsImage(ownsImage), m_halfResolution(halfResolution),
      m_lastColumn(image ? image->GetWidth() - 1 : -1), m_lastRow(image ? image->GetHeight() - 1 : -1)
{
}

ImgBoundaryTracer::~ImgBoundaryTracer()
{
    if (m_ownsImage)
        delete m_image;
}

bool ImgBoundaryTracer::Qualifies(int x, int y) const
{
    // The range check comes first because the walk also probes neighbours one step outside the
    // image.
    if (x < 0 || y < 0 || x > m_lastColumn || y > m_lastRow)
        return false;
    const uint8_t v = m_image->GetPixel(x, y);
    return v == m_index || v == kVisited;
}

ImageBoundaryList* ImgBoundaryTracer::TraceColour(int k, double minArea, utProgressBar* progress)
{
    if (k < 0 || k >= 256 || !m_image || !m_image->HasPixels())
        return nullptr;
    m_index = k;
    auto list = std::make_unique<ImageBoundaryList>(true);
    const size_t width = size_t(m_lastColumn) + 1;
    for (int y = 0; y <= m_lastRow; ++y) {
        uint8_t* row = m_image->Row(y);
        // A pixel of the index whose predecessor in the row is neither of the index nor visited starts a
        // boundary; the pixels between are skipped at memchr's pace (a trace only turns pixels of the index into
        // visited ones, so the predecessor reads the same now as when the scan passed it).
        for (size_t x = 0; x < width;) {
            const void* hit = std::memchr(row + x, k, width - x);
            if (!hit)
                break;
            x = size_t(static_cast<const uint8_t*>(hit) - row);
            // The test for x == 0 must come first, as row[x - 1] would otherwise read before the
            // row.
            if (x == 0 || (row[x - 1] != k && row[x - 1] != kVisited)) {
                if (imgBoundary* boundary = TraceBoundary(int(x), y)) {
                    // The area is compared after TraceBoundary has applied any halving, so minArea
                    // has to be given on that scale.
                    if (boundary->Area() >= minArea)
                        list->append(boundary);
                    else
                        delete boundary;
                }
                if (progress && !progress->Step())
                    return nullptr;
            }
            ++x;
        }
    }
    if (list->isEmpty())
        return nullptr;
    for (int y = 0; y <= m_lastRow; ++y) {
        uint8_t* row = m_image->Row(y);
        for (void* hit = std::memchr(row, kVisited, width); hit;) {
            uint8_t* at = static_cast<uint8_t*>(hit);
            *at = uint8_t(k);
            const size_t next = size_t(at - row) + 1;
            hit = next < width ? std::memchr(row + next, kVisited, width - next) : nullptr;
        }
    }
    return list.release();
}

imgBoundary* ImgBoundaryTracer::TraceBoundary(int x, int y)
{
    // The scan has already ruled out the left neighbour. A qualifying pixel above then means that
    // the start lies on the edge of a hole.
    const bool hole = y > 0 && y < m_lastRow && Qualifies(x, y - 1);
    auto boundary = std::make_unique<imgBoundary>(hole ? 1 : 0);
    if (!FollowBoundary(x, y, *boundary))
        return nullptr;
    if (m_halfResolution)
        boundary->HalveResolution();
    return boundary.release();
}

bool ImgBoundaryTracer::FollowBoundary(int startX, int startY, imgBoundary& boundary)
{
    // Stricter than Qualifies: a pixel already visited does not count here.
    auto isIndex = [this](int x, int y) {
        return x >= 0 && y >= 0 && x <= m_lastColumn && y <= m_lastRow && m_image->GetPixel(x, y) == m_index;
    };
    const bool hole = boundary.IsHole() != 0;
    // The state in which the walk must re-enter the start to be complete. An outer walk ends
    // coming from below (0) if the pixel there is still unvisited and of the index, else from the
    // right (1).
    int finalState = 0;
    if (!hole) {
        finalState = isIndex(startX, startY + 1) ? 0 : 1;
    } else if (startY + 1 <= m_lastRow && !Qualifies(startX, startY + 1)) {
        finalState = Qualifies(startX + 1, startY) ? 1 : 2;
    }
    // An outer walk begins as if it came from the left, a hole as if it came from below. A hole's
    // first step thus goes up, since left is ruled out and the pixel above qualifies.
    int state = hole ? 0 : 3;
    // The cast makes the product 64-bit. The limit stops a walk that never closes: 100 by 50
    // pixels allow 99 * 49 = 4851 points.
    const long long maxPoints = static_cast<long long>(m_lastColumn) * m_lastRow;

    boundary.AddPoint(startX, startY);
    int x = startX, y = startY;
    bool firstMove = true;
    int returns = 0;
    for (;;) {
        int d = -1;
        for (int candidate : kTryOrder[state])
            if (Qualifies(x + kStepX[candidate], y + kStepY[candidate])) {
                d = candidate;
                break;
            }
        // A pixel with no qualifying neighbour ends here and gives no boundary.
        if (d < 0)
            return false;
        for (int code : kCorners[state][d]) {
            // Code 1 is the current pixel's own corner (x, y), which was added as the start point;
            // on the first move it would be a duplicate.
            if (code == kNoCorner || (code == 1 && firstMove))
                continue;
            boundary.AddPoint(x + kCornerX[code], y + kCornerY[code]);
        }
        firstMove = false;
        if (boundary.GetCount() > maxPoints)
            return false;
        m_image->SetPixel(x, y, kVisited);
        state = Opposite(d);
        const int nextX = x + kStepX[d], nextY = y + kStepY[d];
        // Reaching the start is not enough to finish, because a narrow shape can pass through it
        // more than once; the direction of arrival decides.
        if (nextX == startX && nextY == startY) {
            if (state == finalState) {
                // Adds the start pixel's lower left corner, which no move has added. Pixels (5,5)
                // and (6,5) alone give (5,5), (6,5), (7,5), (7,6), (6,6) and finally (5,6).
                if (finalState == 1)
                    boundary.AddPoint(x - 1, y + 1);
                return true;
            }
            if (++returns >= kReturnsAllowed)
                return false;
        }
        x = nextX;
        y = nextY;
    }
}

// --- settings ---------------------------------------------------------------------------------------------------

void SetTraceCornerLimit(double limit)
{
    // NaN fails both comparisons in std::clamp and would be stored as it is, so the previous limit
    // is kept instead.
    if (std::isnan(limit))
        return;
    s_cornerLimit = std::clamp(limit, imgTraceSettings::kMinCornerLimit, imgTraceSettings::kMaxCornerLimit);
}

double GetTraceCornerLimit()
{
    return s_cornerLimit;
}

void SetTracePixelTolerance(double tolerance)
{
    if (std::isnan(tolerance))
        return;
    s_pixelTolerance =
        std::clamp(tolerance, imgTraceSettings::kMinPixelTolerance, imgTraceSettings::kMaxPixelTolerance);
}

double GetTracePixelTolerance()
{
    return s_pixelTolerance;
}

void LoadTraceBitmapSettings()
{
    // Values read from the profile go through the setters, so they are clamped like any others and
    // NaN is ignored.
    SetTraceCornerLimit(utGetProfileDouble(kSection, QStringLiteral("CornerLimit"), s_cornerLimit));
    SetTracePixelTolerance(utGetProfileDouble(kSection, QStringLiteral("PixelTolerance"), s_pixelTolerance));
}

void SaveTraceBitmapSettings()
{
    // The section and key names must match those in LoadTraceBitmapSettings, or saved values are
    // not found again.
    utWriteProfileDouble(kSection, QStringLiteral("CornerLimit"), s_cornerLimit);
    utWriteProfileDouble(kSection, QStringLiteral("PixelTolerance"), s_pixelTolerance);
}
