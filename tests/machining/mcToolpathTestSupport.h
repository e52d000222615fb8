#pragma once
// Shared pieces of the toolpath and toolpath-manager tests: a millimetre job, hand-made move streams, an
// identifier-set class standing in for the drawing model's, a recording host and a recording output.

#include "geometry/y3dGraphicsView.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathDrawSink.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwRuntimeClass.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <QStringList>

#include <cstring>
#include <memory>
#include <vector>

// The drawing model's identifier set as the toolpath stores it: a version, the mode byte, a count and the ids.
class veEntityGroup : public fwObject
{
    FW_DECLARE_SERIAL(veEntityGroup)
public:
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << int32_t(2) << uint8_t(0) << int32_t(m_ids.size());
            for (const UUID& id : m_ids)
                ar << id;
        } else {
            int32_t version = 0, count = 0;
            uint8_t numeric = 0;
            ar >> version >> numeric >> count;
            ar.CheckAvailable(uint64_t(count) * 16);
            m_ids.resize(size_t(count));
            for (UUID& id : m_ids)
                ar >> id;
        }
    }
    std::vector<UUID> m_ids;
};

inline UUID NewId()
{
    UUID id{};
    utUuidCreate(&id);
    return id;
}

// A millimetre job: a 100 x 100 x 10 block, Z zero on top (surface 0, bottom -10).
inline void SetMillimetreJob()
{
    mcGetMaterialBlock().SetBlock(true, 100.0, 100.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    utSetInMM(true);
    ResetRotaryWrap();
}

// The job setup of the tests: safe gap 6, start gap 2, home (0, 0, 20).
inline mcToolpathPosData TestSetup()
{
    mcToolpathPosData s;
    s.m_inMM = true;
    s.m_safeZGap = 6.0;
    s.m_startZGap = 2.0;
    s.m_homeX = 0.0f;
    s.m_homeY = 0.0f;
    s.m_homeZ = 20.0f;
    s.m_homeA = 0.0f;
    return s;
}

// One record of a hand-made stream.
struct Rec
{
    int type;
    mcMovePoint start;
    mcMovePoint end;
};

// The records in order, each written as a move record (rotary types as rotary records), then an end record at the
// last record's end unless the list ends with one.
inline std::vector<uint8_t> MakeStream(const std::vector<Rec>& recs)
{
    std::vector<uint8_t> bytes;
    auto put = [&](int type, const mcMovePoint& s, const mcMovePoint& e) {
        const int n = WriteMoveRecord(type, s, e, nullptr, 0);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(n));
        WriteMoveRecord(type, s, e, bytes.data(), int(at));
    };
    for (const Rec& r : recs)
        put(r.type, r.start, r.end);
    if (recs.empty() || !mcIsEndMoveType(uint32_t(recs.back().type)))
        put(MT_END, recs.empty() ? mcMovePoint() : recs.back().end, recs.empty() ? mcMovePoint() : recs.back().end);
    return bytes;
}

inline void GiveMoves(mcToolpath& t, const std::vector<uint8_t>& bytes)
{
    uint8_t* buffer = new uint8_t[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    t.SetMoves(buffer, int32_t(bytes.size()));
}

inline std::vector<uint8_t> MovesOf(const mcToolpath& t)
{
    const uint8_t* p = t.GetMoves();
    return p ? std::vector<uint8_t>(p, p + t.GetMovesLength()) : std::vector<uint8_t>();
}

// The records of a toolpath's stream, arcs as their lines.
inline std::vector<const mcMoveRecord*> RecordsOf(const mcToolpath& t)
{
    std::vector<const mcMoveRecord*> out;
    for (const mcMoveRecord* r = mcFirstMoveRecord(t.GetMoves()); r; r = r->Next(false, false))
        out.push_back(r);
    return out;
}

inline mcTool* MakeEndMill(double diameter)
{
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = diameter;
    return new mcEndMillTool(d, 25.0, false);
}

// A toolpath of the test setup with an end mill and a plain stream: start, rapid over (10, 10), segment start,
// plunge to -1, feeds round a 10 square, retract, segment end, rapid home, end.
inline std::unique_ptr<mcToolpath> MakeSquareToolpath(const QString& name, double depth = 1.0)
{
    auto t = std::make_unique<mcToolpath>(name, MakeEndMill(6.0), TestSetup(), nullptr);
    const float z = float(-depth);
    const mcMovePoint home(0, 0, 20), over(10, 10, 6);
    GiveMoves(*t, MakeStream({{MT_START, home, home},
                              {MT_RAPID, home, over},
                              {MT_SEGMENT_START, over, over},
                              {MT_PLUNGE, over, {10, 10, z}},
                              {MT_FEED, {10, 10, z}, {20, 10, z}},
                              {MT_FEED, {20, 10, z}, {20, 20, z}},
                              {MT_FEED, {20, 20, z}, {10, 20, z}},
                              {MT_FEED, {10, 20, z}, {10, 10, z}},
                              {MT_RETRACT, {10, 10, z}, over},
                              {MT_SEGMENT_END, over, over},
                              {MT_RAPID, over, home},
                              {MT_END, home, home}}));
    return t;
}

// An output that records what the walk hands it.
class RecordingOutput : public mcToolpathOutput
{
public:
    struct Move
    {
        mcMoveKind kind;
        double x, y, z, a;
        bool firstRapid;
    };
    bool SupportsFeature(int code) const override
    {
        return code == OF_ARCS ? arcs : code == OF_ROTARY_SUPPORT && rotary;
    }
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath*, utParameterList*) override
    {
        ++begun;
        headerName = header ? header->GetToolpathName() : "";
        return acceptBegin;
    }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return false; }
    bool OutputMove(const mcOutputMove& m, bool firstRapid) override
    {
        moves.push_back({m.m_kind, m.m_x, m.m_y, m.m_z, m.m_a, firstRapid});
        return true;
    }
    bool EndOutput() override
    {
        ++ended;
        if (copyTo)
            *copyTo = moves;
        return true;
    }

    bool arcs = false;
    bool rotary = false;
    bool acceptBegin = true;
    int begun = 0;
    int ended = 0;
    std::vector<Move>* copyTo = nullptr; // receives the moves at EndOutput
    std::string headerName;
    std::vector<Move> moves;
};

// A host that records the calls made of the application, as one text per call.
class RecordingHost : public mcToolpathHost
{
public:
    bool HasDocument() const override { return document; }
    void SetDocumentModified() override { log << QStringLiteral("modified"); }
    bool IsWorking() const override { return working; }
    bool IsShiftAndControlDown() const override { return shiftControl; }
    void ValidateToolpathPosData() override { log << QStringLiteral("validate-setup"); }
    void GetToolpathPosData(mcToolpathPosData* setup) override { setup->CopyFrom(TestSetup()); }
    int EstimateToolpathTime(mcToolpath*) override { return estimate; }
    void SelectEntityGroup(const fwObject*) override { log << QStringLiteral("select-group"); }
    void ActivateSelectTool() override { log << QStringLiteral("select-tool"); }
    void ResetDrawingTab() override { log << QStringLiteral("reset-drawing-tab"); }
    void Redraw2DView() override { log << QStringLiteral("redraw-2d"); }
    bool HasToolpathPreview(const UUID&) const override { return previews; }
    std::unique_ptr<mcToolpathOutlineCopy> CopyToolpathOutline(mcToolpath*) override
    {
        log << QStringLiteral("copy-outline");
        return nullptr;
    }
    int GetEntityGroupCount(const fwObject* group) const override
    {
        const veEntityGroup* g = fwDynamicCast<veEntityGroup>(group);
        return g ? int(g->m_ids.size()) : 0;
    }
    bool EntityGroupContains(const fwObject* group, const UUID& id) const override
    {
        const veEntityGroup* g = fwDynamicCast<veEntityGroup>(group);
        if (!g)
            return false;
        for (const UUID& x : g->m_ids)
            if (utUuidEqual(&x, &id))
                return true;
        return false;
    }
    void RedrawToolpathTab() override { log << QStringLiteral("redraw-tab"); }
    void RemoveToolpathDialog() override { log << QStringLiteral("remove-dialog"); }
    bool AddDrawable(y3dDrawable* d, bool redraw) override
    {
        const mcToolpath* t = fwDynamicCast<mcToolpath>(d);
        log << QStringLiteral("drawable:%1%2").arg(t ? t->GetName() : QStringLiteral("?"), redraw ? "" : "-noredraw");
        return true;
    }
    void Redraw3DView() override { log << QStringLiteral("redraw-3d"); }
    bool OpenToolpathForm(const QString& formClass, mcToolpath* t, const mcToolpathFormIds& ids) override
    {
        log << QStringLiteral("form:%1:%2:%3:%4:%5")
                   .arg(formClass, t->GetName())
                   .arg(ids.dialogTemplate)
                   .arg(ids.captionString)
                   .arg(ids.icon);
        return true;
    }
    bool RecalculateWithForm(const QString& formClass, mcToolpath* t, const mcToolpathPosData&,
                             utProgressBar* progress) override
    {
        log << QStringLiteral("recalc:%1:%2%3").arg(formClass, t->GetName(), progress ? ":progress" : "");
        return recalcResult;
    }
    std::unique_ptr<utProgressBar> OpenProgress(const QString& caption) override
    {
        log << QStringLiteral("progress:%1").arg(caption);
        return nullptr;
    }
    mcToolpathOutput* CreateSimulationOutput(mcToolpath* t, cmMeshModel*, y3dGraphicsView*, bool) override
    {
        log << QStringLiteral("simulation-output:%1").arg(t->GetName());
        auto* out = new RecordingOutput;
        out->copyTo = &simulatedMoves;
        return out;
    }

    QStringList log;
    bool document = true;
    bool working = false;
    bool shiftControl = false;
    bool previews = false;
    bool recalcResult = true;
    int estimate = 42;
    std::vector<RecordingOutput::Move> simulatedMoves; // what the last simulation output received
};
