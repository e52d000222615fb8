#pragma once
// A cursor hit test request, made on the stack by the interactive tools: the view, the point and tolerance in
// world units, what to test, and the record a hit leaves (owned; null until something is hit).

#include "drawing/vCursorHitInfo.h"
#include "geometry/gePoint2.h"

class vcCadView;

struct vCursorHitQuery
{
    static constexpr int kTestNodes = 1;
    static constexpr int kTestSpans = 2;

    vCursorHitQuery() = default;
    vCursorHitQuery(vcCadView* v, const gePoint2& p, double tol, int what)
        : view(v), point(p), tolerance(tol), toleranceSquared(tol * tol), test(what)
    {
    }
    ~vCursorHitQuery() { ClearResult(); }
    vCursorHitQuery(const vCursorHitQuery&) = delete;
    vCursorHitQuery& operator=(const vCursorHitQuery&) = delete;

    // Deletes the result and sets it to null.
    void ClearResult()
    {
        delete result;
        result = nullptr;
    }
    // Replaces the result by a new record (owned from now on).
    void SetResult(vCursorHitInfo* info)
    {
        ClearResult();
        result = info;
    }

    vcCadView* view = nullptr;
    gePoint2 point;
    double tolerance = 0.0;
    double toleranceSquared = 0.0;
    int test = kTestNodes | kTestSpans;
    vCursorHitInfo* result = nullptr;
};
