#pragma once
// Snapping of tool points: to guides, to the snap grid, to characteristic points of the drawing's objects and
// to vertical, horizontal and angular directions from a reference point. One process-wide vcSnapManager holds
// the settings (registry section "vcSnapManager") and the object-geometry settings (vcGeomSnap, "vcGeomSnap");
// the document's vcSnapGrid has static settings shared by every grid of the process ("vcSnapGrid"), which a
// job read from a file overwrites.

#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

class vcCadLayerManager;
class vcCadViewFrame;
class vcGuideLineManager;
class vcViewDocument;

// Snap codes; the code also picks the cursor.
enum vcSnapCode
{
    kSnapNone = 0,
    kSnapVerticalGuide = 1,
    kSnapHorizontalGuide = 2,
    kSnapGuideCrossing = 4,
    kSnapGrid = 5,
    kSnapEndPoint = 6,
    kSnapMidPoint = 7,
    kSnapArcCentre = 8,
    kSnapObjectCentre = 9,
    kSnapVertical = 10,
    kSnapHorizontal = 11,
    kSnapAngle = 12
};

class vcGeomSnap
{
public:
    static constexpr const char* kSection = "vcGeomSnap";
    bool centres = true;
    bool ends = true;
    bool midPoints = true;
    bool arcCentres = true;

    void LoadSettings();
    void SaveSettings() const;
    // The nearest candidate of the visible, snappable objects of the visible snappable layers: codes 6 to 9.
    int Snap(const gePoint2& raw, gePoint2& snapped, double tol, vcCadLayerManager* layers) const;
};

class vcSnapGrid : public fwObject
{
    FW_DECLARE_SERIAL(vcSnapGrid)
public:
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kSection = "vcSnapGrid";

    // Fills a zero spacing with the unit default (5 mm or 0.25 inch), then loads the registry values.
    vcSnapGrid();
    ~vcSnapGrid() override;

    static bool IsVisible() { return s_visible; }
    static void SetVisible(bool on) { s_visible = on; }
    static bool IsSnapOn() { return s_snap; }
    static void SetSnapOn(bool on) { s_snap = on; }
    static double GetSpacing() { return s_spacing; }
    static void SetSpacing(double spacing) { s_spacing = spacing; }
    // The process's first values again (for tests).
    static void ResetStatics();

    void LoadSettings();
    void SaveSettings() const;
    // Snap on with a spacing above 0.
    static bool IsGridSnapActive() { return s_snap && s_spacing > 0.0; }
    // |x| rounded to a multiple of spacing x max(k, 1), halves away from zero, the sign kept.
    static double RoundToGrid(double x, int k);
    static bool Snap(const gePoint2& raw, double tol, gePoint2& snapped);
    // Every k-th point drawn as a small cross so that the crosses stay about 25 pixels apart; k and the number
    // of crosses drawn go to the arguments when given.
    static void Draw(vcCadViewFrame* view, int* kOut = nullptr, int* crossesOut = nullptr);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    static bool s_visible;
    static bool s_snap;
    static double s_spacing;
};

class vcSnapManager
{
public:
    static constexpr const char* kSection = "vcSnapManager";

    static vcSnapManager& Instance();

    bool snapGeometry = true;
    bool snapConstraints = true;
    bool vertHoriz = true;
    bool angular = true;
    double angleStep = 15.0;
    double angleTolerance = 3.0;
    bool cursorText = true;
    bool angles0to90 = true;
    bool roundLengths = true;
    bool roundGuideDrags = true;
    vcGeomSnap geometry;

    void LoadSettings();
    void SaveSettings() const;
    // Every setting back to its built-in default.
    void ResetDefaults();

    // The open document (the program sets it when a job opens or becomes current).
    void SetDocument(vcViewDocument* doc) { m_doc = doc; }
    vcViewDocument* GetDocument() const { return m_doc; }
    vcSnapGrid* GetSnapGrid() const;
    vcGuideLineManager* GetGuideManager() const;

    // The snap code of the raw point; snapped always receives a point (raw when nothing snaps), cursor the
    // index of the cursor table (the code; CursorOf gives its resource).
    int SnapPoint(const gePoint2& raw, gePoint2& snapped, double tol, int* cursor, const gePoint2* reference);
    // The angle constraint alone.
    bool SnapAngle(const gePoint2& reference, const gePoint2& raw, double tol, gePoint2& snapped) const;

    static double GetAngleDegrees(const gePoint2& reference, const gePoint2& point);
    static double RoundLength(double value, double basis);
    // The length step RoundLength takes for the basis.
    static double RoundingStep(double basis);
    // The cursor resource of a snap code.
    static int CursorOf(int code);

private:
    vcViewDocument* m_doc = nullptr;
};
