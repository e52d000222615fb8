#pragma once
// Joins open contours whose ends meet into longer contours, closing them where a chain comes back on itself.
// The caller adds contours, runs Rejoin with a tolerance and takes the results out as groups: the closed
// contours, the contours that stayed open, and the single points left over.
//
// Every end of an open contour gets an end record; the records are sorted by their distance from a search
// origin placed outside the contours' box, so ends that coincide lie close together in the sorted order and
// each end is compared only with the records whose distance lies within twice the tolerance of its own.

#include "geometry/gePoint3.h"
#include "platform/fw/fwGuid.h"

class vdContour;
class vdContourGroup;
class vdEntityIdSink;

// One end of an open contour. kind: 0 start end, 1 end end, 2 used (joined away), 3 closed (the start record of
// a contour that became closed).
struct vdContourEndRecord
{
    enum Kind
    {
        StartEnd = 0,
        EndEnd = 1,
        Used = 2,
        Closed = 3
    };

    // A start record (kind 0) without a partner; with a partner, the end record (kind 1) linked to it.
    vdContourEndRecord(vdContour* contour, const gePoint3& origin, vdContourEndRecord* partner);

    // The start point for a start record, the end point for an end record; unset otherwise.
    gePoint3 EndPoint() const;
    // Whether this end may be joined to other (see the rejoiner); the squared 3D distance between the two end
    // points is written to distSq when given.
    bool CanJoin(const vdContourEndRecord* other, double tol, bool allowReverse, double* distSq,
                 bool skipTangentCheck) const;
    // Joins the contours of the two ends, appending the one that follows to the other; the absorbed contour's
    // UUID is recorded in ids when it is not nil. False when a reversal or the append fails.
    bool Join(vdContourEndRecord* other, vdEntityIdSink* ids);
    // Hands the contour to the caller and clears it in this record and its partner.
    vdContour* Release();
    // Deletes the contour, clears the partner's contour and the partner's link to its partner.
    void Discard();
    bool IsActive() const { return kind == StartEnd || kind == EndEnd; }

    vdContour* contour = nullptr;
    int kind = StartEnd;
    double distance = 0.0;
    vdContourEndRecord* partner = nullptr;
    UUID uuid{};
};

class vdContourRejoiner
{
public:
    vdContourRejoiner();
    virtual ~vdContourRejoiner();
    vdContourRejoiner(const vdContourRejoiner&) = delete;
    vdContourRejoiner& operator=(const vdContourRejoiner&) = delete;

    // Takes the contour: open contours and single points to the open group, closed ones to the closed group
    // (an empty contour is deleted). False for a null contour or while end records exist.
    bool AddContour(vdContour* contour);

    int GetNumberOfOpenContours() const;
    int GetNumberOfClosedContours() const;
    int GetNumberOfSinglePoints() const;

    // Joins the open contours whose ends lie within tol of each other. allowReverse lets a contour be reversed
    // to meet another start to start or end to end; skipTangentCheck allows joins where the path turns straight
    // back. The UUID of every absorbed contour is added to ids when given. False when the open contours have
    // no valid box, memory runs out, or a reversal or an append fails (joins already made stay made).
    bool Rejoin(double tol, bool allowReverse, vdEntityIdSink* ids, bool skipTangentCheck);

    // The closed contours followed by the open ones, as one group for the caller; the rejoiner gets fresh empty
    // open and closed groups. The single points stay.
    vdContourGroup* DetachAllContours();
    // The single points for the caller, or null when there are none.
    vdContourGroup* DetachSinglePoints();

private:
    bool BuildEndRecords();
    void ClearEndRecords();
    void RemovePointsOnEnds();

    vdContourGroup* m_open = nullptr;
    vdContourGroup* m_closed = nullptr;
    vdContourGroup* m_points = nullptr;
    int m_recordCount = 0;
    vdContourEndRecord** m_records = nullptr;
};
