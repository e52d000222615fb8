#pragma once
// Index of the end points of every span of a source contour group, and the restoration of the source spans in
// contours made of lines (the results of polygon booleans): wherever a run of lines is the polygon that a source
// span gives at the same tolerance, the run is replaced by a copy of that source span, or of its first part.

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/vdPtrList.h"

#include <vector>

class vdContour;
class vdContourGroup;
class vdSpan;

// Squared distance of two 3D points held in single precision, computed in single precision.
float DistBetweenFloatPointsSq(const float* a, const float* b);

class vdSpanEndIndex
{
public:
    // Stores the group and builds the index; with ownsGroup the index deletes the group when destroyed.
    vdSpanEndIndex(const vdContourGroup* group, bool ownsGroup);
    ~vdSpanEndIndex();
    vdSpanEndIndex(const vdSpanEndIndex&) = delete;
    vdSpanEndIndex& operator=(const vdSpanEndIndex&) = delete;

    // A new contour (owned by the caller) with the source spans put back in place of their polygons; null when
    // the index is empty, the contour is null or empty, tol <= 0 or nothing is left.
    vdContour* RestoreSourceSpans(const vdContour* contour, double tol);

    int Count() const { return m_count; }
    const gePoint2& Reference() const { return m_reference; }

    struct Record
    {
        bool isStart = true;    // the record is for the span's start point (else its end point)
        double distSq = 0.0;    // squared 2D distance of that point from the reference point
        vdSpan* span = nullptr; // the source span (owned by the group)
    };
    const Record& GetRecord(int index) const { return m_records[size_t(index)]; }

    int FindByDistance(double distSq, double tol) const;
    vdSpan* FindMatchingSourceSpan(const vdSpan* line, double tol, std::vector<gePoint3>& points, bool* reversed) const;
    bool MatchesSourceSpan(int record, const vdSpan* line, double tol, std::vector<gePoint3>& points) const;

private:
    void Build();
    // Replaces the run of lines starting at the line at pos; returns the position where the pass goes on (null
    // ends the pass).
    POSITION ReplaceMatchedRun(vdContour* contour, POSITION pos, const vdSpan* source, bool reversed,
                               std::vector<gePoint3>& points, double tol);
    bool RestorePass(vdContour* contour, double tol);

    vdContourGroup* m_group = nullptr;
    bool m_ownsGroup = false;
    gePoint2 m_reference; // invalid until built
    int m_count = 0;
    std::vector<Record> m_records;
};
