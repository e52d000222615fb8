#pragma once
// The outline of a character, shared by the characters that show the same glyph at the same scale and by the
// font that made them. An outline more than one holder can reach is never changed: a character that scales its
// outline takes the scaled outline, made once for every character that scales the same outline by the same
// factors, and a character whose outline is edited takes a copy of its own first. What the line boxes read of an
// outline (its box points and box outline) is made once per outline as well.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class vdBezierSpan;
class vdContourGroup;

class txtCharOutline
{
public:
    // What the two box passes of a line read: the points of the first pass, and the Beziers of the second with
    // their control points, two a curve.
    struct BoxOutline
    {
        std::vector<gePoint2> points;
        std::vector<const vdBezierSpan*> curves;
        std::vector<gePoint2> controls;
    };

    // Takes the group (not null).
    explicit txtCharOutline(std::unique_ptr<vdContourGroup> group);
    ~txtCharOutline();
    txtCharOutline(const txtCharOutline&) = delete;
    txtCharOutline& operator=(const txtCharOutline&) = delete;

    const vdContourGroup* GetGroup() const { return m_group.get(); }

    // The outline scaled by h across and v up, as vdContourGroup::Transform scales a copy of it. While the scaled
    // outline has a holder, the same factors asked of this outline again give that same outline. Throws
    // std::bad_alloc when no copy can be made.
    std::shared_ptr<txtCharOutline> Scaled(double h, double v) const;
    // A copy that no one else holds or can reach; throws std::bad_alloc when none can be made.
    std::shared_ptr<txtCharOutline> Copy() const;
    // Whether the holder of `outline` may change it in place: it is the only holder and no outline leads to it.
    static bool IsOwnedBy(const std::shared_ptr<txtCharOutline>& outline);
    // For the only holder (IsOwnedBy): the group to change in place; what was made of the outline is made again
    // on its next use.
    vdContourGroup* Edit();

    // The outline polygonised at the box tolerance, contour after contour.
    const std::vector<gePoint2>& GetBoxPoints() const;
    const BoxOutline& GetBoxOutline() const;
    // The group's 2D box (invalid for an empty outline).
    const geBox2& GetBox() const;

    // The chord tolerance of the box points.
    static constexpr double kBoxTolerance = 0.01;

private:
    void MakeBoxPoints() const;
    void MakeBoxOutline() const;

    std::unique_ptr<vdContourGroup> m_group;
    // Set on an outline made by Scaled: the outline it was made from leads to it.
    bool m_reachable = false;

    // Made on first use, under the mutex; the flags are read without it.
    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_boxPointsMade{false};
    mutable std::atomic<bool> m_boxOutlineMade{false};
    mutable std::atomic<bool> m_boxMade{false};
    mutable std::vector<gePoint2> m_boxPoints;
    mutable BoxOutline m_boxOutline;
    mutable geBox2 m_box;

    // The last outline scaled from this one, under the mutex: its factors bit for bit, and the outline while
    // anyone holds it.
    mutable uint64_t m_scaledH = 0;
    mutable uint64_t m_scaledV = 0;
    mutable std::weak_ptr<txtCharOutline> m_scaled;
};
