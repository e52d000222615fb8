#pragma once
// The 2D picture of one toolpath on the toolpath-preview layer: its tool-centre paths as lines with direction
// arrows, start markers and holding-tab markers, or, with the solid view on, a band as wide as the tool. It is
// linked to its toolpath by the toolpath's UUID and drawn only while that toolpath is in the toolpath manager and
// visible; it cannot be moved, scaled or copied.

#include "drawing/vcCadObject.h"
#include "platform/fw/fwGuid.h"

#include <cstdint>
#include <memory>
#include <vector>

class vdContourGroup;
class vdContour;

class vcCadToolpathPreview : public vcCadObject
{
    FW_DECLARE_SERIAL(vcCadToolpathPreview)

public:
    static constexpr int32_t kVersion = 4;
    // The paths' styles.
    static constexpr int32_t kConstantWidth = 0;
    static constexpr int32_t kVariableWidth = 1; // span z: the half-width of the cut at that end
    static constexpr int32_t kDrilling = 2;      // contour z: the hole diameter
    static constexpr int32_t kLinesOnly = 3;     // no band and no arrows
    static constexpr COLORREF kLineColour = RGB(200, 150, 150);
    static constexpr COLORREF kArrowColour = RGB(50, 50, 50);
    static constexpr COLORREF kTabColour = RGB(150, 200, 150);
    static constexpr COLORREF kStartFill = RGB(0, 200, 0);
    static constexpr COLORREF kDefaultSolidColour = RGB(200, 200, 255);
    // Bands wider than this many pixels are not drawn.
    static constexpr int kMaxBandRadius = 2000;

    // For reading: a new toolpath id, no paths, diameter 0 in millimetres, start markers, no tabs, style 0.
    vcCadToolpathPreview();
    // Takes the paths; has tabs is set when the diameter is above 0 and any span is a tab line.
    vcCadToolpathPreview(const UUID& toolpathId, vdContourGroup* paths, int32_t style, double toolDiameter,
                         bool diameterInMM, bool startMarkers);
    ~vcCadToolpathPreview() override;

    // Version 4; reads versions up to 4 ("vcCadToolpathPreview::Serialize - wrong version" above).
    void Serialize(fwArchive& ar) override;
    bool CanTransform(int kind) const override;
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    bool HitTest(vCursorHitQuery* query) override;
    void CalculateBoundingBox() override;

    const UUID& GetToolpathId() const { return m_toolpathId; }
    void SetToolpathId(const UUID& id) { m_toolpathId = id; }
    const vdContourGroup* GetPaths() const { return m_paths.get(); }
    int32_t GetStyle() const { return m_style; }
    double GetToolDiameter() const { return m_toolDiameter; }
    bool IsDiameterInMM() const { return m_diameterInMM; }
    bool HasStartMarkers() const { return m_startMarkers; }
    // The paths' style and the start markers of a preview already made (quick engrave's fill shows centre lines).
    void SetStyle(int32_t style) { m_style = style; }
    void SetStartMarkers(bool show) { m_startMarkers = show; }
    bool HasTabs() const { return m_hasTabs; }

    // The process-wide solid-preview switch (off at start) and the band's colour.
    static void SetShowSolid(bool show);
    static bool GetShowSolid();
    static void SetSolidColour(COLORREF colour);

    // The band; false when it is not drawn (style 3, too wide, no way to draw it).
    bool DrawSolid(vcCadView* view);

private:
    bool IsToolpathShown() const;
    double Tolerance(const vcCadView* view) const;
    // The half diameter in the job's units.
    double ToolRadius() const;
    void DrawArrows(vcCadView* view, const std::vector<gePoint2>& points);
    void DrawTabMarkers(vcCadView* view, const vdContour& contour);

    UUID m_toolpathId{};
    std::unique_ptr<vdContourGroup> m_paths;
    int32_t m_style = kConstantWidth;
    double m_toolDiameter = 0.0;
    bool m_diameterInMM = true;
    bool m_startMarkers = true;
    bool m_hasTabs = false;
};
