#pragma once
// The unit in which vector geometry travels through the program: an ordered list of contours with an ownership
// flag, a one-byte flag kept in archives and a UUID. The selection handed to a toolpath calculator, the result of
// an offset, a boolean, a curve fit or a rejoin, and the contents of a drawable are groups. Most operations apply
// a contour operation to every member in list order; the group adds list handling, bulk clean-up (open, tiny,
// single-point and duplicate contours), copies and its archive record.
//
// Ownership: a group that owns its contours deletes them when it is destroyed. Adding an empty contour deletes
// it instead, whatever the ownership. The clean-up operations delete what they remove (DeleteSinglePoints only
// in an owning group); RemoveHead, RemoveTail and RemoveAt hand the contour to the caller.

#include "geometry/geBox2.h"
#include "geometry/geBox3.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdPtrList.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

class fwArchive;
class QJsonObject;
class QString;
class vdContour;

class vdContourGroup : public fwObject
{
    FW_DECLARE_SERIAL(vdContourGroup)
public:
    // An owning, empty group (as created by name when an archive is read).
    vdContourGroup();
    explicit vdContourGroup(bool ownsContours);
    ~vdContourGroup() override;
    vdContourGroup(const vdContourGroup&) = delete;
    vdContourGroup& operator=(const vdContourGroup&) = delete;

    // --- the list ----------------------------------------------------------------------------------------

    bool IsEmpty() const { return m_contours.IsEmpty(); }
    int Count() const { return int(m_contours.GetCount()); }
    int GetCount() const { return Count(); }
    bool OwnsContours() const { return m_ownsContours; }

    POSITION GetHeadPosition() const { return m_contours.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_contours.GetTailPosition(); }
    static vdContour* GetNext(POSITION& pos) { return vdPtrList<vdContour>::GetNext(pos); }
    static vdContour* GetPrev(POSITION& pos) { return vdPtrList<vdContour>::GetPrev(pos); }
    static vdContour* GetAt(POSITION pos) { return vdPtrList<vdContour>::GetAt(pos); }
    // Takes the contour at pos (a position of this group) out and hands it to the caller; null for a null pos.
    vdContour* RemoveAt(POSITION pos);
    // The first and last contour; null for an empty group.
    vdContour* GetHead() const { return m_contours.GetHead(); }
    vdContour* GetTail() const { return m_contours.GetTail(); }
    // Takes the first (last) contour out and hands it to the caller; null when empty.
    vdContour* RemoveHead() { return m_contours.RemoveHead(); }
    vdContour* RemoveTail() { return m_contours.RemoveTail(); }
    // A null contour is ignored and an empty one deleted; anything else is linked in. Always true.
    bool AddHead(vdContour* contour);
    bool AddTail(vdContour* contour);
    // Moves every contour of other, in order, to the end of this group (deleting empty ones) and deletes
    // other; false for a null group or this group itself.
    bool AppendGroup(vdContourGroup* other);
    int ClosedCount() const;
    int OpenCount() const;

    const UUID& GetUUID() const { return m_uuid; }
    void SetUUID(const UUID& id) { m_uuid = id; }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }

    // --- queries ---------------------------------------------------------------------------------------

    // The merge of the contours' 2D boxes; invalid for an empty group.
    geBox2 BoundingBox2D() const;
    // Merges the same boxes into box.
    void MergeBoundingBox(geBox2& box) const;
    geBox3 BoundingBox3D() const;
    double GetLength() const;
    bool ContainsBeziers() const;
    // The smallest and largest z of the contours that have a z range; (0, 0) and false when none has.
    bool GetZRange(double* minZ, double* maxZ) const;

    // --- every contour ---------------------------------------------------------------------------------------

    void Reverse();
    void SetZHeight(double z);
    void OffsetInZ(double dz);
    void RemoveDegenerateSpans();
    // Stops at the first contour whose transform fails (false); the contours before it stay transformed.
    bool Transform(const geMatrix3& m);
    // Every contour's tolerance; a value of 0 or less is ignored.
    void SetTolerance(double tolerance);
    // Closes every contour whose ends meet within its own tolerance.
    void CloseContours();
    // Contours with Beziers are smashed with (tol, keepArcs); contours with arcs only when keepArcs is false.
    // False for tol <= 0.
    bool Smash(double tol, bool keepArcs);
    // MakeOffsetsSquare of every contour that holds an arc.
    bool MakeOffsetsSquare(double offset, bool sameTurn, double maxExtension);

    // --- copies ------------------------------------------------------------------------------------------

    // An owning copy of every non-empty contour with the same UUID; null when a contour cannot be copied.
    vdContourGroup* Clone() const;
    // An owning group of the contours' toleranced copies; null for tol <= 0, an empty group, a failed copy or
    // an empty result.
    vdContourGroup* CreateTolerancedCopy(double tol) const;

    // --- clean-up (each returns the number of contours removed) --------------------------------------------

    // Open contours and closed ones of absolute area below 1e-9.
    int DeleteOpenVectors();
    // Single-point contours (deleted only when the group owns its contours).
    void DeleteSinglePoints();
    // Contours too small to keep after offsetting (vdContour::IsTiny).
    int DeleteTinyContours();
    // Contours that repeat an earlier one within tol: the same lowest point, box corners and centre of gravity
    // (and, for two one-span contours, the same point at parameter 0.43). The one nearer to a point beyond the
    // group's upper right corner survives. Linear in the contours apart from the sort, as long as few
    // contours share their distance from that point.
    int DeleteDuplicateContours(double tol);
    // The offset clean-up of every contour with the offset distance r; contours it rejects are deleted.
    void CleanUpOffsetCorners(double r);
    // Closed contours lose their surface loops, then every contour has its surface runs lifted to height;
    // contours left empty are deleted. True.
    bool LiftSurfaceRuns(double height);

    // --- curve fitting -------------------------------------------------------------------------------------

    // Refits the contours with arcs (kind 0 and any other), cubic Beziers (kind 1) or straight lines (kind 2)
    // within the band from left (to the left of the direction of travel) to right (to the right); both 0 or
    // less: the first contour's tolerance on both sides. perContour: each contour on its own, split at corners
    // sharper than cornerAngle (degrees, 0 for none) between spans longer than minSpan; a contour that cannot
    // be fitted is copied. Otherwise all contours in one run. The Voronoi band is used only for two or more
    // contours, none open. A new owning group; null for an empty group or a failed whole-group run.
    vdContourGroup* CurveFit(int kind, double left, double right, bool transitions, bool voronoiBand,
                             bool keepDirections, bool perContour, double cornerAngle, double minSpan) const;
    // The fitting as the drawing forms call it: mode 0 arcs, 1 Beziers, 2 lines; fillets are the library's
    // transitions, vd the Voronoi band. The same as CurveFit.
    vdContourGroup* FitCurves(int mode, double leftTol, double rightTol, bool fillets, bool vd, bool keepDirections,
                              bool perContour, double sharpCornerAngle, double minSpan) const
    {
        return CurveFit(mode, leftTol, rightTol, fillets, vd, keepDirections, perContour, sharpCornerAngle, minSpan);
    }
    // One contour fitted on its own (sampled at samplingTol); a copy when the run fails or does not give
    // exactly one contour. The builder's tolerance is this group's first contour's.
    vdContour* FitContour(const vdContour* contour, double samplingTol) const;
    // The contour fitted piece by piece between its corners, single line spans kept; a copy on any failure,
    // null for a null contour or an angle of 0 or less.
    vdContour* FitContourSplitAtCorners(const vdContour* contour, double samplingTol, double angle,
                                        double minSpan) const;
    // Hands the contour's polygon at tol to the approximation library's last curve: the first point, then every
    // point that does not start a span.
    static void SampleForFit(const vdContour& contour, double tol);
    // The number of points handed to the approximation library since the last call (for tools), reset to 0.
    static long long TakeSampledPointCount();

    // --- export ------------------------------------------------------------------------------------------

    // The contours as an Encapsulated PostScript or an Illustrator 3.2 file, in points (the job's unit by
    // inMM); false without a file for an empty path, an empty group or an invalid box, and when the file
    // cannot be written (the target is replaced only after a complete write).
    bool WriteEPSFile(const QString& path, bool inMM) const;
    bool WriteAIFile(const QString& path, bool inMM) const;

    // --- the object --------------------------------------------------------------------------------------

    // Version 3: the count, every contour as an object, the flag, the UUID. Reading accepts versions 0 to 3
    // (the flag from version 2, the UUID from version 3) and appends the contours read; a count that the
    // bytes left cannot hold, a null or non-contour object, and a contour already read in this archive (which
    // would be owned twice) are refused.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    // Removes the contour at pos and deletes it.
    void DeleteAt(POSITION pos);

    vdPtrList<vdContour> m_contours;
    bool m_ownsContours = true;
    bool m_flag = true;
    UUID m_uuid{};
};

// A list of groups with an ownership flag: the groups are deleted with the list only when it owns them.
class vdContourGroupList
{
public:
    explicit vdContourGroupList(bool ownsGroups);
    ~vdContourGroupList();
    vdContourGroupList(const vdContourGroupList&) = delete;
    vdContourGroupList& operator=(const vdContourGroupList&) = delete;

    bool OwnsGroups() const { return m_ownsGroups; }
    bool IsEmpty() const { return m_groups.IsEmpty(); }
    int Count() const { return int(m_groups.GetCount()); }
    int GetCount() const { return Count(); }
    POSITION AddTail(vdContourGroup* group) { return m_groups.AddTail(group); }
    POSITION AddHead(vdContourGroup* group) { return m_groups.AddHead(group); }
    POSITION GetHeadPosition() const { return m_groups.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_groups.GetTailPosition(); }
    static vdContourGroup* GetNext(POSITION& pos) { return vdPtrList<vdContourGroup>::GetNext(pos); }
    static vdContourGroup* GetPrev(POSITION& pos) { return vdPtrList<vdContourGroup>::GetPrev(pos); }
    static vdContourGroup* GetAt(POSITION pos) { return vdPtrList<vdContourGroup>::GetAt(pos); }
    vdContourGroup* GetHead() const { return m_groups.GetHead(); }
    vdContourGroup* GetTail() const { return m_groups.GetTail(); }
    vdContourGroup* RemoveHead() { return m_groups.RemoveHead(); }
    vdContourGroup* RemoveTail() { return m_groups.RemoveTail(); }
    vdContourGroup* RemoveAt(POSITION pos) { return pos ? m_groups.RemoveAt(pos) : nullptr; }
    // Empties the list, deleting the groups when it owns them.
    void RemoveAll();

private:
    vdPtrList<vdContourGroup> m_groups;
    bool m_ownsGroups;
};

// Reads a group through the archive's object reading, of this class only.
fwArchive& operator>>(fwArchive& ar, vdContourGroup*& group);
