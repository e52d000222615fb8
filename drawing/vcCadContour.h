#pragma once
// The drawing object that holds one vector: a contour of lines, arcs and Bezier spans, with the holding tabs that
// profile toolpaths leave standing on it. Drawing tools, imports, offsets and text conversion make them;
// toolpath calculators read them.
//
// An object without a contour is empty: it answers empty, closed, no points and null copies rather than failing.

#include "drawing/vcCadObject.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/gePoint2.h"
#include "geometry/vdPtrList.h"

#include <cstdint>
#include <vector>

class vcCadLayerManager;
class vdSpan;

class vcCadContour : public vcCadObject
{
    FW_DECLARE_SERIAL(vcCadContour)
public:
    static constexpr int32_t kVersion = 2;

    vcCadContour();
    // Takes ownership of the contour (null: an empty object).
    explicit vcCadContour(vdContour* contour);
    // Deletes the contour and every tab.
    ~vcCadContour() override;

    // Version 2: version, the contour as a reference, the tab count and the tabs (2). Reading accepts up to 2.
    void Serialize(fwArchive& ar) override;

    // --- slots of the base -------------------------------------------------------------------------------------
    void InvalidateBounds() override;
    // A copy of the contour and every tab with a new id; null without a contour or when copying fails.
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    // Nodes first (the last span's end before its start), then spans; the first within the tolerance wins.
    bool HitTest(vCursorHitQuery* query) override;
    bool HitTestBox(const geBox2& box, bool precise, vcCadView* view) override;
    vdContour* GetContour() override { return m_contour; }
    bool CanEditNodes() const override;
    bool HasNodes() const override { return true; }
    // A vcContourHandleList over the object's own contour; null without a contour.
    vcHandleList* CreateHandleList() override;
    // The handles written into the list's working copy, which is drawn polygonised at a tenth of the pick
    // distance in XOR.
    void DrawHandles(vcCadView* view, vcHandleList* handles, COLORREF colour) override;
    // The handles written into the contour: a modification, new bounds and state flag 0x40 cleared.
    bool ApplyHandleEdits(vcHandleList* handles) override;
    const vdSnapPoint* FindSnapPoint(const gePoint2& p, double tolerance, int option1, int option2, int option3,
                                     int option4) override;
    void CalculateBoundingBox() override;
    // The number of points of the contour flattened at the tolerance into the array; 0 without a contour or for a
    // single point.
    virtual int Polygonize(std::vector<gePoint2>& points, double tolerance) const;

    // --- queries -------------------------------------------------------------------------------------------------
    const vdContour* GetContourConst() const { return m_contour; }
    bool IsEmpty() const;
    // True also without a contour.
    bool IsClosed() const;
    bool IsSinglePoint() const;
    int GetSpanCount() const;
    double GetLength() const;
    // The unset point when empty.
    gePoint2 GetStartPoint() const;
    gePoint2 GetEndPoint() const;
    bool ContainsSpan(const vdSpan* span) const;
    // Replaces the contour (the old one is deleted); the tabs stay.
    void SetContour(vdContour* contour);
    // Gives up the contour without deleting it.
    vdContour* ReleaseContour();

    // --- node editing --------------------------------------------------------------------------------------------
    bool ConvertSpanToBezier(vdSpan* span);
    bool ConvertSpanToLine(vdSpan* span);
    bool ConvertSpanToArc(vdSpan* span);
    bool RemoveLastSpan();
    bool Close(double tolerance);
    // The spans from first to last replaced by the spans of a copy of the source.
    bool ReplaceSpans(vdSpan* first, vdSpan* last, const vdContour* source);
    // Splits the contour at the span; see the source for the rules. The new object (on this object's layer, or
    // the active layer) or null.
    vcCadContour* BreakAtSpan(vdSpan* span, bool deleteSpan, vcCadLayerManager* layers);

    // --- joining -------------------------------------------------------------------------------------------------
    // Gap closing kinds: 0 a line, 1 a Bezier along the end tangents, 2 both ends moved to their mid point.
    vcCadContour* CreateJoinedCopy(const vcCadContour* other, bool reverseFirst, bool secondInOrder, int kind) const;
    vcCadContour* CreateClosedCopy(int kind) const;

    // --- tabs ----------------------------------------------------------------------------------------------------
    vcToolpathTab* AddTabAt(const gePoint2& p);
    bool AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool fromStart);
    vcToolpathTab* FindTabNear(const gePoint2& p, double maxDistance) const;
    bool DeleteTab(vcToolpathTab* tab);
    void DeleteAllTabs();
    bool CopyTabsTo(vdContour* target, double offset, double length, double thickness, int zMoves) const;
    void GetStartPosition(gePoint2& point, int& spanIndex, double& parameter) const;
    const std::vector<vcToolpathTab*>& GetTabs() const { return m_tabs; }
    int GetTabCount() const { return int(m_tabs.size()); }

    // --- process-wide display switches, owned by the tools and forms that set them -------------------------------
    static void SetTabDisplay(bool on);
    static bool GetTabDisplay();
    static void SetStartPointDisplay(bool on);
    static bool GetStartPointDisplay();

    // The view's drawing tolerance (one pixel) and the fine one (0.4 pixel) in world units.
    static double DrawTolerance(const vcCadView* view);
    static double FineTolerance(const vcCadView* view);
    // The polygon Draw draws at the tolerance: the contour's polygon at that tolerance, kept between redraws and
    // made again when the contour or the object changes, or when the tolerance is more than twice or less than
    // half the one it was made at. Empty without a contour or when polygonising fails.
    const std::vector<gePoint2>& GetDrawPolygon(double tolerance) const;

protected:
    // Copies of the attributes and the contour into `copy`, and the tabs when asked; false on failure.
    bool CopyInto(vcCadContour& copy, bool withTabs) const;
    // The job's small tolerance: 0.001 in millimetre jobs, 0.00004 in inch jobs.
    static double UnitsTolerance();

    vdContour* m_contour = nullptr;
    std::vector<vcToolpathTab*> m_tabs;

private:
    // What the drawn polygon was made from; any difference makes it again.
    struct DrawPolygonKey
    {
        const vdContour* contour = nullptr;
        uint64_t contourChanges = 0;
        int32_t modifications = 0;
        int spans = 0;
        gePoint2 start;
        gePoint2 end;
        bool Same(const DrawPolygonKey& o) const
        {
            return contour == o.contour && contourChanges == o.contourChanges && modifications == o.modifications &&
                   spans == o.spans && start.x == o.start.x && start.y == o.start.y && end.x == o.end.x &&
                   end.y == o.end.y;
        }
    };
    DrawPolygonKey MakeDrawPolygonKey() const;

    mutable std::vector<gePoint2> m_drawPolygon;
    mutable double m_drawTolerance = 0.0; // 0: none made
    mutable DrawPolygonKey m_drawKey;
};
