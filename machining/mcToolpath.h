#pragma once
// The base of every toolpath: a named, identified set of machine moves (the packed move stream) cut with one tool
// under one material setup. It carries the parameter list that lets the form which made it edit and recalculate it,
// the source group naming the drawing objects it was made from, and its display settings for the 3D view and the
// simulation. It is a drawable of the 3D view, a persistent object of the job file and a parameter owner.
//
// The source group is a veEntityGroup of the drawing model; the toolpath owns it as an object and stores it, and
// asks the application (mcToolpathHost) about its contents.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint3.h"
#include "geometry/y3dDrawable.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwGuid.h"
#include "util/utColour.h"
#include "util/utParameterObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class cmMeshModel;
class mcTool;
class mcToolpathDrawSink;
class mcToolpathOutput;
class mcToolpathOutputContext;

// Cached lengths of a toolpath's moves; zeroed (invalid) whenever the moves change.
struct mcMoveStatistics
{
    int32_t m_valid = 0;
    double m_feedLength = 0.0;
    double m_plungeLength = 0.0;
    double m_retractLength = 0.0;
    double m_rapidLength = 0.0;
    double m_lowestZ = 0.0;

    void Clear() { *this = mcMoveStatistics(); }
};

class mcToolpath : public y3dDrawable, public utParameterObject
{
    FW_DECLARE_SERIAL(mcToolpath)

public:
    static constexpr int32_t kVersion = 5;
    // The simulation colour word of a new toolpath: no colour chosen, no texture slot.
    static constexpr uint32_t kDefaultSimulationColour = 0x00020100u;

    // Colours of the 3D drawing.
    static constexpr COLORREF kFeedColour = RGB(0, 0, 180);
    static constexpr COLORREF kRapidColour = RGB(160, 0, 0);
    static constexpr COLORREF kPlungeColour = RGB(0, 180, 180);
    static constexpr COLORREF kRetractColour = RGB(180, 0, 180);
    // A rotary feed run is drawn and restarted once it holds more points than this.
    static constexpr int kMaxRotaryRunPoints = 1000;

    // For reading: a new UUID, nil association UUID, no tool, no group, no stream, a default material setup.
    mcToolpath();
    // The same, then the name, ownership of the tool and of the source group (either may be null) and a copy of
    // the setup.
    mcToolpath(const QString& name, mcTool* tool, const mcToolpathPosData& setup, fwObject* entityGroup);
    ~mcToolpath() override;

    // --- virtual operations ------------------------------------------------------------------------------
    void Serialize(fwArchive& ar) override;
    bool DrawsBackground() const override;
    // DrawMoves when the moves are drawn, then DrawCutPointMarkers when the markers are; false when either
    // fails. A view that is not an mcToolpathDrawSink gets nothing.
    bool Draw(y3dGraphicsView* view) override;
    // The box of every visited record's start and end point (wrapped round the rotary axis when wrapping is on).
    void ComputeBoundingBox() override;
    // The editing action of a toolpath without "EditingDialog": nothing here.
    virtual void StoreLegacyParameters();
    // The XY of every record by the matrix; arc records' start, end, centre and mid point too (radius from the
    // new centre and mid point; bulge and sweep kept).
    virtual void Transform(const geMatrix3& matrix);
    // Moves the safe-height parts of the moves to the new setup's safe Z and shifts the cutting depths.
    virtual void ChangeSafeZ(const mcToolpathPosData& setup, double depthShift);
    virtual bool Simulate(cmMeshModel* model, y3dGraphicsView* view, mcToolpathOutput* output,
                          mcToolpathOutputContext* context, bool flag);
    virtual void ComputeMoveStatistics(mcMoveStatistics& stats) const;
    virtual bool IsEmpty() const;
    virtual uint8_t* GetMoves() const;
    // End point (with A for rotary records) of the last record before the end record; all FLT_MAX without one.
    virtual mcMovePoint GetLastPoint() const;
    // Start point of the first feed (arc lines included) or plunge record, A = 0; all FLT_MAX without one.
    virtual mcMovePoint GetFirstPoint() const;
    // Frees the old stream and takes the new one (allocated with new[]); the caches are not touched. A length of 0
    // or less, or a null buffer, leaves no stream.
    virtual void SetMoves(uint8_t* buffer, int32_t length);
    // Walks the moves into the output (the caller has begun the output).
    virtual bool OutputMoves(mcToolpathOutput* output, bool firstToolpath, mcToolpathOutputContext* context);
    // The box of the start and end points of the feed and plunge records.
    virtual geBox2 GetXYExtents() const;
    // x, y, z of every record times the factor; nothing for a factor of 0 or less.
    virtual void Scale(double factor);
    // Every z below the value becomes the value.
    virtual void ClampMinZ(double z);

    void Dump(QJsonObject& out) const override;

    // --- identity and settings -------------------------------------------------------------------------------
    const UUID& GetUUID() const { return m_uuid; }
    void SetUUID(const UUID& id) { m_uuid = id; }
    const UUID& GetAssociationUUID() const { return m_associationUuid; }
    void SetAssociationUUID(const UUID& id) { m_associationUuid = id; }
    bool HasAssociationUUID() const;
    // The UUID is not nil and equals the association UUID.
    bool IsAssociatedWith(const UUID& id) const;

    const QString& GetName() const { return m_name; }
    // Ignored for an empty text.
    void SetName(const QString& name);

    mcTool* GetTool() const { return m_tool.get(); }
    // The owned tool becomes a clone of the given one in that tool's own units; false for null or a failed clone
    // (the old tool stays).
    bool SetTool(const mcTool* tool);

    const mcToolpathPosData& GetPosData() const { return m_posData; }
    mcToolpathPosData& GetPosData() { return m_posData; }

    fwObject* GetEntityGroup() const { return m_entityGroup.get(); }
    // Deletes the old group and takes the new one.
    void SetEntityGroup(fwObject* group);

    // False for a null other or when no copy flag is set. copyGroup: the group becomes a clone of the other's (or
    // none); copyParameters: the other's list merged in (overwriting, private names included) when
    // mergeParameters, else copied; copyIdentity: the UUID and the association UUID.
    bool CopySettingsFrom(const mcToolpath* other, bool copyGroup, bool copyParameters, bool mergeParameters,
                          bool copyIdentity);

    // The "ToolpathNotes" parameter (empty text when unset).
    void SetNotes(const QString& notes);
    QString GetNotes() const;

    int32_t GetSimulationColourMode() const { return m_simColourMode; }
    void SetSimulationColourMode(int32_t mode) { m_simColourMode = mode; }
    // RGB in the low 24 bits of the colour word.
    COLORREF GetSimulationColour() const { return m_simColour & 0x00FFFFFFu; }
    // Keeps the texture slot byte.
    void SetSimulationColour(COLORREF colour);
    uint8_t GetSimulationTextureSlot() const { return uint8_t(m_simColour >> 24); }
    void SetSimulationTextureSlot(uint8_t slot);
    uint32_t GetSimulationColourWord() const { return m_simColour; }
    void SetSimulationColourWord(uint32_t word) { m_simColour = word; }

    bool GetDrawMoves() const { return m_drawMoves; }
    void SetDrawMoves(bool draw) { m_drawMoves = draw; }
    bool GetDrawCutPointMarkers() const { return m_drawCutPointMarkers; }
    void SetDrawCutPointMarkers(bool draw) { m_drawCutPointMarkers = draw; }
    bool GetSourcesClosed() const { return m_sourcesClosed; }
    void SetSourcesClosed(bool closed) { m_sourcesClosed = closed; }

    int32_t GetMovesLength() const { return m_streamLength; }
    // Whether the stream passed mcValidateMoveStream when it was set (SetMoves), read (Serialize) or rewritten in
    // place (InvalidateCaches): walks and readers trust such a stream without checking it again.
    bool IsMoveStreamChecked() const { return m_streamChecked; }
    // The check a walk of the stream makes (none for a checked stream).
    mcStreamCheck GetMoveStreamCheck() const
    {
        return m_streamChecked ? mcStreamCheck::kAlreadyChecked : mcStreamCheck::kCheck;
    }

    // The statistics, computed when not valid (a lowest Z never lowered reads 0).
    const mcMoveStatistics& GetMoveStatistics();
    // Seconds: the cache unless asked or unknown; else the application's estimate, cached.
    int GetMachiningTime(bool recalculate);
    // Empties the box and the statistics (and the machining time) after the moves changed, and checks the stream
    // again (IsMoveStreamChecked).
    void InvalidateCaches();

    // --- stream writers and rewrites -----------------------------------------------------------------------
    // The link moves from the current position to the target over this toolpath's safe height; the new offset.
    int WriteMoveTo(mcMovePoint& current, const mcMovePoint& target, uint8_t* buffer, int offset) const;
    // A retract straight up to the safe Z; the new offset.
    int WriteRetract(mcMovePoint& current, uint8_t* buffer, int offset) const;
    // Sets the setup's home position; rewrites the start record and the rapid after it (false when the stream
    // does not begin with a start record and a rapid). True without a stream.
    bool SetStartPoint(const mcMovePoint& point);
    // Rewrites a stream of the older job files (see the source for the rules); false when it cannot.
    bool ConvertOldMoveStream();

    // --- drawing ------------------------------------------------------------------------------------------
    bool DrawMoves(mcToolpathDrawSink* sink);
    bool DrawCutPointMarkers(mcToolpathDrawSink* sink);
    // Appends the samples of a move round the rotary axis (its end points wrapped first): the first sample only
    // with includeFirst.
    static void AppendRotaryPoints(const mcMovePoint& start, const mcMovePoint& end, std::vector<gePoint3>& points,
                                   bool includeFirst);

private:
    bool IsRotaryToolpath() const;

    UUID m_uuid{};
    UUID m_associationUuid{};
    QString m_name;
    std::unique_ptr<mcTool> m_tool;
    mcToolpathPosData m_posData;
    mcMoveStatistics m_stats;
    bool m_drawMoves = true;
    bool m_drawCutPointMarkers = false;
    std::unique_ptr<fwObject> m_entityGroup;
    int32_t m_streamLength = 0;
    std::unique_ptr<uint8_t[]> m_stream;
    bool m_streamChecked = false; // the stream passed mcValidateMoveStream
    // Sets m_streamChecked from a check of the stream.
    void CheckMoveStream();
    std::vector<gePoint3> m_points;
    bool m_sourcesClosed = false;
    int32_t m_machiningTime = -1;
    int32_t m_simColourMode = 0;
    uint32_t m_simColour = kDefaultSimulationColour;
};

// The length of a move, round the rotary axis when either end has an angle.
double RotaryMoveLength(const mcMovePoint& start, const mcMovePoint& end);
// 0.001 in millimetre jobs, 0.000039370078740000005 in inch jobs.
double GetDefaultCloseTolerance();
// The depth below the material surface as absolute Z of the job's block, rounded to float.
float DepthToAbsoluteZ(double depth);
// The name of the class a source group must be (or derive from).
inline constexpr const char* kEntityGroupClassName = "veEntityGroup";
