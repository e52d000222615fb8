#pragma once
// Pieces shared by the job document's tests: fixture files in a temporary folder, a small toolpath archive as
// `kfxtool toolpath-make` writes one, and tools and view parts that log what the document asks of them.

#include "app/KorvaneDocTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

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

// A tool that logs its calls ("tool NAME before", "delete NAME", ...) into a shared log.
class LoggingDocTool : public KorvaneDocTool
{
public:
    LoggingDocTool(const KorvaneDocToolSpec& spec, QStringList* log) : KorvaneDocTool(spec), m_log(log) {}
    ~LoggingDocTool() override { *m_log << QStringLiteral("delete %1").arg(GetName()); }
    void Activate(vcCadView* view) override
    {
        KorvaneDocTool::Activate(view);
        *m_log << QStringLiteral("activate %1").arg(GetName());
    }
    void Deactivate(vcCadView* view) override
    {
        KorvaneDocTool::Deactivate(view);
        *m_log << QStringLiteral("deactivate %1").arg(GetName());
    }
    void DrawFeedback(vcCadView*, bool before) override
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

class LoggingViewPart : public KorvaneDocViewPart
{
public:
    LoggingViewPart(const QString& name, QStringList* log) : m_name(name), m_log(log) {}
    ~LoggingViewPart() override { *m_log << QStringLiteral("delete %1").arg(m_name); }
    void Draw(vcCadView*) override { *m_log << m_name; }

private:
    QString m_name;
    QStringList* m_log;
};

// Installs logging tools and view parts for its lifetime.
class ScopedLoggingTools
{
public:
    explicit ScopedLoggingTools(QStringList* log)
    {
        KorvaneSetDocToolFactory([log](const KorvaneDocToolSpec& spec) {
            *log << QStringLiteral("make %1").arg(QLatin1String(spec.name));
            return std::make_unique<LoggingDocTool>(spec, log);
        });
        KorvaneSetDocViewPartFactory(
            {[log] { return std::make_unique<LoggingViewPart>(QStringLiteral("guides"), log); },
             [log] { return std::make_unique<LoggingViewPart>(QStringLiteral("grid"), log); }});
    }
    ~ScopedLoggingTools()
    {
        KorvaneSetDocToolFactory({});
        KorvaneSetDocViewPartFactory({});
    }
    ScopedLoggingTools(const ScopedLoggingTools&) = delete;
    ScopedLoggingTools& operator=(const ScopedLoggingTools&) = delete;
};
