#pragma once
// The cutter of a toolpath: its kind, its cutting data, a unique identity, and its shape as a 2D profile with two
// tables made from it (the depth at which the cutter reaches a radius, and the radius it has at a depth). mcTool
// is the base of the tool kinds; it is serialisable and creatable by name but has no geometry of its own. The
// geometry core asks it for depths and radii through vdCutterShape, and the engines' pass-depth planner asks it
// for its kind, cutting data and sizes through vdPassPlannerTool.
//
// The tool's units are the units flag of its cutting data (true for millimetres). All lengths of a tool are
// single-precision numbers in the tool's units; every query takes the caller's units flag and converts by 25.4,
// held in single precision, on the way in and out.
//
// The profile is an open curve in the plane (x = radius, y = height above the tip), starting at the tip (0, 0) on
// the axis, running out and up along the cutting edge, up the shank and back to the axis at the top.

#include "engines/vdPassPlannerTool.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/vdCutterShape.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolData.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cmMeshModel;
class geProfileCurve;
class mcToolShapePoints;
class mcToolpathProgressMonitor;
class utCurveInterpolator;
class utCurvePolygonSource;

// The kinds of tool (the script interface exposes the same names).
enum mcToolType : int32_t
{
    BALL_NOSE = 0,
    END_MILL = 1,
    RADIUSED_END_MILL = 2,
    VBIT = 3,
    ENGRAVING = 4,
    RADIUSED_ENGRAVING = 5, // a tapered ball nose
    THROUGH_DRILL = 6,
    BRAD_POINT_DRILL = 7, // reserved: no tool kind
    FORM_TOOL = 8,
    DIAMOND_DRAG = 9,
    RADIUSED_FLAT_ENGRAVING = 10, // reserved: no tool kind
};

// What a tool keeps while it cuts into or drops onto a height model, and the wire outlines that draw it in the 3D
// view. Every number starts at 0 and every pointer null until the tool is prepared for a model.
struct mcToolMeshState
{
    cmMeshModel* m_model = nullptr; // not owned; null when unbound
    float m_cellSize = 0.0f;        // the model's average cell size
    float m_stepLength = 0.0f;      // the step of a stepped cut; the cell size
    float m_sweepThreshold = 0.0f;  // (5 x step length) squared
    int m_drawCounter = 0;          // requests for outline point sets
    // Wire outlines of the tool at three rotations, and whether each set's points are in millimetres.
    std::array<std::vector<gePoint3>, 3> m_outline;
    std::array<bool, 3> m_outlineInMM{true, true, true};
    float m_contactRadiusSquared = 0.0f;
    int m_contactRadiusCells = 0;
    // The sampled shape of a tool under 8 cells across (owned; the shape is made where its class is complete).
    std::shared_ptr<mcToolShapePoints> m_smallToolShape;
    float m_outsideHeight = 0.0f;                    // the height outside the model when outside points count
    mcToolpathProgressMonitor* m_observer = nullptr; // not owned
    bool m_inMM = true;                              // the units the tool was bound in
};

// A block of cells of a height model, inclusive.
struct mcCellWindow
{
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

class mcTool : public fwObject, public vdCutterShape, public vdPassPlannerTool
{
    FW_DECLARE_SERIAL(mcTool)

public:
    // The answer of a table lookup beyond the profile.
    static constexpr float kBeyondProfile = 9999999.0f;
    // The archive version written.
    static constexpr int32_t kVersion = 2;

    // A new identity, type 0, size 0, empty cutting data, a new mesh state, no profile or tables (for reading
    // archives).
    mcTool();
    // A new identity; the cutting data copied in its own units; max radius = diameter / 2, max depth 0; no profile.
    mcTool(mcToolType type, const mcToolData& data);
    ~mcTool() override;
    mcTool(const mcTool&) = delete;
    mcTool& operator=(const mcTool&) = delete;

    // --- virtual operations ----------------------------------------------------------------------------

    // The base record (version 2; versions 1 and 2 are read). The kinds append their own records.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // Words describing the tool; empty for the base.
    virtual QString GetDescription() const;
    // Gives the tool a new identity.
    virtual void CreateUUID();
    // A copy of the tool's own kind in the given units (the same identity), or null; null for the base.
    virtual mcTool* Clone(bool inMM) const;
    // A copy grown by the offset, or null; null for the base.
    virtual mcTool* CreateOffsetTool(double offset, bool inMM) const;
    // The table lookups with the profile's limit beyond it: the full depth, the full radius.
    float GetDepthAtRadius(float radius, bool inMM) const override;
    float GetRadiusAtDepth(float depth, bool inMM) const override;
    // 0: the base tool has no flat tip.
    float GetFlatRadius(bool inMM) const override;
    // Names the tool after its kind and size; nothing for the base.
    virtual void SetDefaultName();
    // Sets the name unless the text is null or empty.
    virtual void SetName(const QString& name);
    virtual bool HasFlat() const;
    virtual float GetMaxCuttingDepth(bool inMM) const;
    // The included angle in degrees; 0 for the base.
    virtual double GetAngle() const;
    // The name as wide text; a null text when the tool has no name.
    virtual QString GetName() const;
    // The clear stepover in the caller's units; the stepover where the clear stepover is 0 or less.
    float GetClearStepover(bool inMM) const override;
    // Same kind and geometry; false for the base.
    virtual bool IsEqual(const mcTool* other) const;
    // Both tools have profiles, the same units, and stepovers and stepdowns within 0.001.
    virtual bool HasSameStepData(const mcTool* other) const;
    // Both tools have profiles, the same rate units, and feed, plunge and spindle speed within 0.001.
    virtual bool HasSameFeedData(const mcTool* other) const;
    // 1 for a stepdown of 0 or less, else the depth over the stepdown, truncated.
    virtual int GetNumPasses(double stepdown, double depth) const;
    // (index + 1) x stepdown.
    virtual float GetPassDepth(int index, double stepdown) const;

    // --- the rest ----------------------------------------------------------------------------------------

    const UUID& GetUUID() const { return m_uuid; }
    mcToolType GetType() const { return m_type; }
    // The kind as the pass-depth planner tells the kinds apart (the same numbers as mcToolType).
    int GetToolType() const override { return int(m_type); }
    // The units flag of the cutting data: true when the tool's lengths are in millimetres.
    bool IsInMM() const { return m_data.m_inMM; }
    const mcToolData& GetToolData() const { return m_data; }
    mcToolData& GetToolData() { return m_data; }
    const geProfileCurve* GetProfile() const { return m_profile.get(); }
    const mcToolMeshState& GetMeshState() const { return *m_meshState; }
    mcToolMeshState& GetMeshState() { return *m_meshState; }
    // The table of depths at radii and the table of radii at depths (null without a profile).
    const utCurveInterpolator* GetDepthAtRadiusTable() const { return m_depthAtRadius.get(); }
    const utCurveInterpolator* GetRadiusAtDepthTable() const { return m_radiusAtDepth.get(); }
    // Whether the tool has its profile tables.
    bool HasProfileTables() const { return m_depthAtRadius && m_radiusAtDepth; }

    // Becomes a copy of `other` in the given units: identity, type, sizes, cutting data, tables and profile (the
    // lengths converted), a new mesh state. False, the tool left without tables, when the other has no tables or
    // a copy fails.
    bool CopyFrom(const mcTool& other, bool inMM);
    // Makes the curve the profile and builds both tables from it (cubic Beziers replaced by lines first). An owned
    // curve is taken over (and deleted on failure); one that is not owned is copied. False, with no tables, for
    // a curve that is null, malformed or gives no samples.
    bool SetProfile(geProfileCurve* curve, bool owned);

    // The profile's height at the radius (the depth at which the cutter reaches it) in the caller's units;
    // kBeyondProfile (not converted) beyond the max radius or without tables.
    float LookupDepthAtRadius(float radius, bool inMM) const;
    // The profile's radius at the height; kBeyondProfile (not converted) beyond the max depth or without tables.
    float LookupRadiusAtDepth(float depth, bool inMM) const override;

    // The max radius (the cutter radius), the stepover and the stepdown in the caller's units.
    float GetRadius(bool inMM) const override;
    float GetStepover(bool inMM) const override;
    float GetStepdown(bool inMM) const override;
    // The part of IsEqual every kind shares: exactly the same diameter, the same units and tool number.
    bool IsSameBaseTool(const mcTool* other) const;
    // The depths of the passes down to `depth`: GetPassDepth of every pass GetNumPasses counts, each no deeper
    // than the depth, and the depth itself as the last pass when those stop short of it.
    std::vector<float> GetPassDepths(double stepdown, double depth) const;
    // The cutting data's "ToolIsLocked".
    bool IsLocked() const { return m_data.IsLocked(); }
    void SetLocked(bool locked) { m_data.SetLocked(locked); }

    // Rebuilds the three wire outlines from the profile (nothing without one).
    void BuildOutlinePointSets();

    // --- against a height model -------------------------------------------------------------------------
    // Binds the tool to the model: the sampled shape of a tool under 8 cells across, the step of stepped cuts,
    // and the contact radius cut down to the radius at the model's height range. False when the model holds no
    // height at all (the tool must then not be used on it).
    bool PrepareForMesh(cmMeshModel* model, mcToolpathProgressMonitor* observer, bool inMM, float outsideHeight);
    // Unbinds the model and tells the observer to finish its pending redraw. True.
    bool ReleaseMesh();
    // The height of the tip resting on the model at the point; kBeyondProfile when it does not rest on the model
    // (outside the grid or over a cell without height) unless outside points are allowed, which then rest on the
    // outside height (outside the grid) or on 0 (unset cells).
    float DropOnModel(const gePoint2& point, float top, bool inMM, bool allowOutside, cmMeshModel* model);
    // The drop through the centre and four probes at the max radius (tools whose contact radius is under 2 cells).
    float DropByProbes(const gePoint2& point, bool allowOutside, cmMeshModel* model);
    // Lowers the cells under the tool with its tip at the point; the radius used (0 when the tip is above the top).
    float CutAtPoint(const mcMovePoint& point, float top, bool inMM, cmMeshModel* model);
    // Lowers the cells swept along a move: one swept band for long level moves of tools other than end mills,
    // else cuts stepped along the move.
    float CutAlongMove(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                       cmMeshModel* model);
    // Cuts at every step of about one cell along the move (the start when asked and below the top), the end last.
    float CutInSteps(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                     cmMeshModel* model, double xyLength);
    // CutInSteps for a level move of an end mill (n steps, the start cut when asked): each point cuts only the
    // cells its disc adds to the disc of the point before, which gives the same cells as cutting every disc whole.
    float CutLevelFlatSteps(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                            cmMeshModel* model, int n);
    // The window of n cells about a cell, clamped to the grid; false when it lies wholly outside.
    static bool GetCellWindow(const cmMeshModel* model, int i, int j, int n, mcCellWindow& window);
    // Lowers every cell of the window within the distance to the point's z plus the tool's depth there; true when
    // a cell changed. Ball nose, end mill, V-bit, engraving, tapered ball nose and diamond drag use their closed
    // forms, the other kinds the depth table.
    virtual bool CutIntoMesh(const mcMovePoint& point, const mcCellWindow& window, double maxDistanceSquared,
                             cmMeshModel* model);
    // The highest tip height at which a cell of the window within the distance touches the tool; kBeyondProfile
    // when none does.
    virtual float DropOntoMesh(const gePoint2& point, float initialHeight, const mcCellWindow& window,
                               double maxDistanceSquared, cmMeshModel* model);
    // One of the three outline point sets (the next one in turn with `cycle`), converted in place to the units.
    const std::vector<gePoint3>& GetOutlinePoints(bool inMM, bool cycle);
    // The tool's surface height above the tip at a distance from its axis, in the bound units.
    float MeshDepthAt(float distance) const;
    // The same from the squared distance, as the cuts compute it (no root for the forms that need none).
    float MeshDepthAtSquared(float distanceSquared) const;

protected:
    // A tool of the type in the given units with empty cutting data otherwise.
    mcTool(mcToolType type, bool inMM);

    // A length of the tool in the caller's units, and a length of the caller in the tool's units.
    float ToCallerUnits(float length, bool callerInMM) const;
    float ToToolUnits(float length, bool callerInMM) const;

    // Samples the profile into both tables (depth at radius keeping the lowest height, radius at depth keeping
    // the largest radius) at 0.01 mm or 0.0004 in, and takes the largest samples as the tool's radius and
    // depth. False (both tables gone) when either table gets no samples.
    bool BuildTables(const utCurvePolygonSource& profile);

    // Whether the cutting data holds a name that is not empty.
    bool HasName() const;
    // Stores the text as the name (the kinds' default names).
    void StoreName(const QString& name);
    // Grows the max radius and max depth by the offset and the diameter by twice it (offset tools).
    void GrowBy(double offset);
    // The offset tool of the kinds whose profile follows from their sizes: a clone in the caller's units grown by
    // the offset; `rebuild` grows the kind's own sizes and builds the profile again. Null for a negative offset or
    // when the profile cannot be built.
    template <class Tool, class Rebuild>
    static mcTool* GrownCopy(const Tool& source, double offset, bool inMM, Rebuild rebuild)
    {
        if (offset < 0.0)
            return nullptr;
        std::unique_ptr<Tool> tool(static_cast<Tool*>(source.Clone(inMM)));
        if (!tool)
            return nullptr;
        if (offset > 0.0) {
            tool->GrowBy(offset);
            if (!rebuild(*tool))
                return nullptr;
        }
        return tool.release();
    }
    template <class Tool> static mcTool* GrownCopy(const Tool& source, double offset, bool inMM)
    {
        return GrownCopy(source, offset, inMM, [](Tool& tool) { return tool.BuildProfile(); });
    }

    // Appends one outline of the polyline starting at angle `a` (radians) to the set.
    bool AddOutlinePointSet(std::vector<gePoint3>& set, double a, const std::vector<gePoint2>& polyline) const;

    UUID m_uuid{};
    mcToolType m_type = BALL_NOSE;
    float m_maxRadius = 0.0f;
    float m_maxDepth = 0.0f;
    mcToolData m_data;
    std::unique_ptr<mcToolMeshState> m_meshState;
    std::unique_ptr<utCurveInterpolator> m_depthAtRadius;
    std::unique_ptr<utCurveInterpolator> m_radiusAtDepth;
    std::unique_ptr<geProfileCurve> m_profile;
};

// Lowers one cell of a height model to z: false (nothing written) for an unset cell or one already at or below z.
bool mcLowerCellTo(cmMeshModel* model, int i, int j, float z);
// The squared distance from P to the segment A-B when the foot of the perpendicular falls strictly inside it,
// else -1.
float SegmentDistanceSq(const gePoint2& p, const gePoint2& a, const gePoint2& b);

// Reads a tool written as an object (class name, then its record), creating the kind named in the archive. The
// caller owns the tool; null for a null object.
fwArchive& operator>>(fwArchive& ar, mcTool*& tool);
