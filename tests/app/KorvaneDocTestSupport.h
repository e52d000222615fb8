#pragma once
// Pieces shared by the job document's tests: fixture files in a temporary folder, a small toolpath archive as
// `kfxtool toolpath-make` writes one, and a tool of the 2D view that logs what the document asks of it.

#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcViewDocument.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

// A closed square of side `size` with its lower-left corner at (x, y), as a contour fixture block.
inline QString SquareFixture(double x, double y, double size)
{
    return QStringLiteral("contour closed\n  p %1 %2 0\n  l %3 %2 0\n  l %3 %4 0\n  l %1 %4 0\nend\n")
        .arg(x)
        .arg(y)
        .arg(x + size)
        .arg(y + size);
}

inline void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// A toolpath cutting a 10 square at (10, 10) 1 deep with a 6 end mill, in millimetres.
inline std::unique_ptr<mcToolpath> MakeSquareToolpath(const QString& name)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto toolpath =
        std::make_unique<mcToolpath>(name, new mcEndMillTool(data, 25.0, false), mcToolpathPosData(), nullptr);
    const mcMovePoint home(0, 0, 20), over(10, 10, 6);
    const float z = -1.0f;
    struct Rec
    {
        int type;
        mcMovePoint start, end;
    };
    const std::vector<Rec> recs = {{MT_START, home, home},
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
                                   {MT_END, home, home}};
    std::vector<uint8_t> bytes;
    for (const Rec& r : recs) {
        const int n = WriteMoveRecord(r.type, r.start, r.end, nullptr, 0);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(n));
        WriteMoveRecord(r.type, r.start, r.end, bytes.data(), int(at));
    }
    auto* buffer = new uint8_t[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    toolpath->SetMoves(buffer, int32_t(bytes.size()));
    return toolpath;
}

// The toolpath written as one object archive.
inline void WriteToolpathArchive(const QString& path, mcToolpath& toolpath)
{
    fwDiskFile file;
    if (!file.Open(path.toStdString(), fwDiskFile::modeCreate))
        return;
    fwArchive ar(&file, fwArchive::store);
    ar.WriteObject(&toolpath);
    ar.Close();
    file.Close();
}

// A tool of the 2D view that logs what the document asks of it ("activate NAME", "tool NAME before",
// "tool NAME undo", ...) into a shared log.
class LoggingViewTool : public vcCadTool
{
public:
    LoggingViewTool(const QString& name, vcViewDocument* doc, QStringList* log) : vcCadTool(name, doc), m_log(log) {}
    ~LoggingViewTool() override { *m_log << QStringLiteral("delete %1").arg(GetName()); }
    bool Activate(vcCadViewFrame*) override
    {
        *m_log << QStringLiteral("activate %1").arg(GetName());
        return true;
    }
    void Deactivate(vcCadViewFrame* view) override
    {
        vcCadTool::Deactivate(view);
        *m_log << QStringLiteral("deactivate %1").arg(GetName());
    }
    void DrawFeedback(vcCadViewFrame*, bool before) override
    {
        *m_log << QStringLiteral("tool %1 %2").arg(GetName(), before ? "before" : "after");
    }
    void OnUndoRedo(bool undo) override
    {
        *m_log << QStringLiteral("tool %1 %2").arg(GetName(), undo ? "undo" : "redo");
    }

private:
    QStringList* m_log;
};
