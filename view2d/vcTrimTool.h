#pragma once
// The trim tool, current while the trim form is shown: a click on a vector removes the section around the click up
// to the nearest places where the vector meets something - another vector (on any visible layer), itself, an
// open end of another vector, or a cut made earlier by the tool. An open vector that meets nothing is deleted
// whole; a closed one only with Shift. Ctrl-click shows where the cut would stop ("Left" and "Right" markers)
// and changes nothing. Each trim is one undo step "Trim Vector" (718); when the tool is left with the form's
// auto-join option on, the cut pieces whose ends meet are joined again in one step "Juntar Vectores" (328).
//
// The cut points a stop is looked for are the ends of the pieces made since the tool became current. A cut point
// lying within the search radius of a piece's start (the click) is never taken, since it would stop the piece
// where it begins; one at the piece's far end stops the piece there (the side counts as stopped), except on a
// closed vector, whose pieces end where they begin.

#include "geometry/geBox2.h"
#include "platform/fw/fwGuid.h"
#include "view2d/vcSelectTool.h"

#include <memory>
#include <vector>

class vcCadContour;
class vcCadContourHitInfo;
class vcCadLayerManager;
class vcCadObject;
class vdContour;

// The search for the place where one side of a click stops: the piece of the vector from the click to one end,
// flattened at the working tolerance t; the stop is the earliest place along it (smaller segment, then smaller
// parameter) found so far, initially the piece's far end.
class vcTrimSide
{
public:
    vcTrimSide(std::unique_ptr<vdContour> piece, double t);
    ~vcTrimSide();
    vcTrimSide(const vcTrimSide&) = delete;
    vcTrimSide& operator=(const vcTrimSide&) = delete;

    // The listed points within t x max(factor, 1) of the piece; points at the piece's ends are passed over
    // unless takeEnds (see the header's note). True when one became the stop.
    bool FindPointStop(const std::vector<gePoint2>& points, double factor, bool takeEnds);
    // The first crossing of the piece with the object's vector (when its box meets the search box).
    bool FindObjectStop(vcCadObject* object);
    // The first place where the piece crosses itself; `contour` is the clicked object.
    bool FindSelfStop(vcCadObject* contour);
    // Crossings between this piece and the other side's (both start at the click) update both stops; the scan
    // ends after the first of this piece's segments that updated one.
    bool FindCrossStop(vcTrimSide& other, vcCadObject* contour);

    bool IsStopped() const { return m_stoppedBy || m_found || m_crossed; }
    const gePoint2& GetStopPoint() const { return m_stopPoint; }
    int GetStopSegment() const { return m_stopSegment; }
    double GetStopParameter() const { return m_stopParameter; }
    const vdContour* GetPiece() const { return m_piece.get(); }
    const std::vector<gePoint2>& GetPoints() const { return m_points; }
    // What a trim keeps of an open piece: from 1.5 t before the stop (walking from the click) to the far end;
    // null when that is empty, a single point or shorter than 10 t.
    std::unique_ptr<vdContour> GetRemainder() const;

private:
    bool IsEarlier(int segment, double parameter) const;
    void SetStop(int segment, double parameter, const gePoint2& p);
    void UpdateSearchBox();

    std::unique_ptr<vdContour> m_piece;
    double m_t;
    std::vector<gePoint2> m_points;
    int m_stopSegment = 0;
    geBox2 m_searchBox;
    double m_stopParameter = 1.0;
    vcCadObject* m_stoppedBy = nullptr;
    bool m_found = false;
    bool m_crossed = false;
    gePoint2 m_stopPoint;
};

class vcTrimTool : public vcSelectTool
{
public:
    static constexpr int kCursorNothing = 605;
    static constexpr int kCursorContour = 604;
    static constexpr int kUndoText = 718;
    static constexpr int kRejoinUndoText = 328;
    static constexpr double kPointStopFactor = 1.5;

    explicit vcTrimTool(vcViewDocument* doc);
    ~vcTrimTool() override;

    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;

    // The whole click on a contour hit; false when nothing changed.
    bool Trim(const vcCadContourHitInfo& hit, vcCadLayerManager* layers, vcCadViewFrame* view, unsigned flags);
    // The two pieces of the contour from the click point to its ends (each starting at the click); a piece
    // that would be empty is null. False for an empty or single-point contour or a position outside it.
    static bool SplitAtClick(const vdContour& contour, int span, double parameter, std::unique_ptr<vdContour>& before,
                             std::unique_ptr<vdContour>& after);
    bool TrimOpen(vcCadContour* object, vcTrimSide* before, vcTrimSide* after, vcCadLayerManager* layers,
                  vcCadViewFrame* view);
    bool TrimClosed(vcCadContour* object, const vdContour& contour, int span, double parameter, vcTrimSide& before,
                    vcTrimSide& after, vcCadLayerManager* layers, vcCadViewFrame* view);
    // Joins the open vectors whose ends meet the cut points (one undo step); one such vector is only closed.
    bool RejoinCutPieces(const std::vector<gePoint2>& cutPoints, vcCadViewFrame* view, double tolerance);

    // The working tolerance t and the rejoin tolerance of the job's units.
    double WorkingTolerance() const;
    double RejoinTolerance() const;
    const std::vector<gePoint2>& GetCutPoints() const { return m_cutPoints; }
    const std::vector<gePoint2>& GetOpenEnds() const { return m_openEnds; }
    const std::vector<UUID>& GetMarkerIds() const { return m_markerIds; }
    // Whether the last leaving of the tool joined or closed cut pieces.
    bool WasJoined() const { return m_joined; }

    // The trim form's option, one for the process: rejoin the cut pieces when the tool is left.
    static bool GetAutoJoin();
    static void SetAutoJoin(bool on);

private:
    void RemoveMarkers(vcCadViewFrame* view);
    // The old object replaced by the new ones on its layer (or the active layer) in one batch.
    void ReplaceObject(vcCadContour* old, std::vector<std::unique_ptr<vdContour>>& pieces, vcCadLayerManager* layers,
                       vcCadViewFrame* view);
    void DeleteObject(vcCadContour* old, vcCadLayerManager* layers, vcCadViewFrame* view);
    bool Record(vcCadViewFrame* view, class umUndoRedoState* state);

    std::vector<UUID> m_markerIds;
    std::vector<gePoint2> m_cutPoints;
    std::vector<gePoint2> m_openEnds;
    bool m_joined = false;
};
