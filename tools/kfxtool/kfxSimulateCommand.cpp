// kfxtool simulate (TOOLPATH | --stream FILE) MODEL OUT [--tool SPEC] [--cancel-at PERCENT] [--animate]
//     Cuts the moves of a toolpath file (as toolpath-make writes it; a composite cuts its children's), or of a raw move
//     stream (with --tool; the home position is the stream's start record, the gaps 6), into the height model of MODEL
//     through the simulation output, and writes the model to OUT. --tool replaces a toolpath file's tool. Cancel is
//     pressed when the progress bar first reaches PERCENT; --animate redraws every 100 ms on a clock that advances one
//     millisecond at every look. Prints {"moves", "distance", "cancelled", "progress": [the percents the bar moved
//     to]}.

#include "machining/mcMoveRecord.h"
#include "machining/mcSimulationDisplay.h"
#include "machining/mcSimulationPostProcessor.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "tools/kfxtool/kfxToolSpec.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>

namespace {

int RunSimulate(const QStringList& args);
const kfxCommand
    s_simulate("simulate",
               "simulate (TOOLPATH | --stream FILE) MODEL OUT [--tool SPEC] [--cancel-at PERCENT] [--animate]",
               RunSimulate);

// No window: the bar's positions are recorded, Cancel is pressed at a percentage, the clock is counted.
class HeadlessDisplay : public mcSimulationDisplay
{
public:
    uint32_t GetTickCount() override { return ++m_now; }
    void PumpMessages() override {}
    void OpenProgress(const QString&, int, bool) override {}
    void SetProgressPosition(int percent) override
    {
        progress.append(percent);
        if (cancelAt >= 0 && percent >= cancelAt)
            cancelled = true;
    }
    bool IsCancelPressed() override { return cancelled; }
    void CloseProgress() override {}
    void EnableToolWindows(bool) override {}
    void SetOverlayShown(bool) override {}
    void RenderModel() override {}
    void RenderModelRegion(const geBox3&) override {}
    void RestoreImage(const QRect&) override {}
    QRect DrawToolOutline(const std::vector<gePoint3>&, const gePoint3&) override { return QRect(); }
    bool WantsFlush() override { return false; }
    void FlushDrawing() override {}
    void InvalidateView() override {}
    void RedrawAll() override {}

    QJsonArray progress;
    int cancelAt = -1;
    bool cancelled = false;

private:
    uint32_t m_now = 0;
};

std::unique_ptr<mcToolpath> ReadToolpath(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return nullptr;
    }
    const QByteArray data = f.readAll();
    std::unique_ptr<mcToolpath> toolpath;
    try {
        fwMemFile file(std::vector<uint8_t>(data.begin(), data.end()));
        fwArchive ar(&file, fwArchive::load);
        toolpath.reset(ar.ReadObjectOf<mcToolpath>());
    } catch (const fwException& e) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    }
    // A composite (a roughing's levels, a pocket's shapes) holds its moves in its children.
    if (!toolpath || toolpath->IsEmpty()) {
        error = QStringLiteral("\"%1\" holds no toolpath with moves").arg(path);
        return nullptr;
    }
    return toolpath;
}

std::unique_ptr<mcToolpath> StreamToolpath(const QString& path, std::unique_ptr<mcTool> tool, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    // Copied into an aligned buffer before it is checked and walked.
    const size_t words = (size_t(bytes.size()) + 7) / 8;
    std::unique_ptr<uint64_t[]> aligned(new uint64_t[words ? words : 1]());
    std::memcpy(aligned.get(), bytes.constData(), size_t(bytes.size()));
    std::string fault;
    if (!mcValidateMoveStream(reinterpret_cast<const uint8_t*>(aligned.get()), bytes.size(), &fault)) {
        error = QStringLiteral("%1: invalid move stream: %2").arg(path, QString::fromStdString(fault));
        return nullptr;
    }
    mcToolpathPosData setup = kfxSetUpMillimetreJob();
    const mcMovePoint home = mcFirstMoveRecord(reinterpret_cast<const uint8_t*>(aligned.get()))->GetStart();
    setup.m_homeX = home.x;
    setup.m_homeY = home.y;
    setup.m_homeZ = home.z;
    setup.m_homeA = home.a;
    auto toolpath = std::make_unique<mcToolpath>(QStringLiteral("Stream"), tool.release(), setup, nullptr);
    uint8_t* buffer = new uint8_t[size_t(bytes.size())];
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    toolpath->SetMoves(buffer, int32_t(bytes.size()));
    return toolpath;
}

int RunSimulate(const QStringList& args)
{
    QString toolpathPath, streamPath, spec;
    QStringList files;
    int cancelAt = -1;
    bool animate = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--stream") && i + 1 < args.size())
            streamPath = args[++i];
        else if (a == QLatin1String("--tool") && i + 1 < args.size())
            spec = args[++i];
        else if (a == QLatin1String("--cancel-at") && i + 1 < args.size())
            cancelAt = args[++i].toInt();
        else if (a == QLatin1String("--animate"))
            animate = true;
        else if (a.startsWith(QLatin1String("--")))
            return kfxUsageError(s_simulate);
        else
            files.append(a);
    }
    if (streamPath.isEmpty()) {
        if (files.size() != 3)
            return kfxUsageError(s_simulate);
        toolpathPath = files.takeFirst();
    } else if (files.size() != 2 || spec.isEmpty()) {
        return kfxUsageError(s_simulate);
    }
    QString error;
    std::unique_ptr<mcTool> tool;
    if (!spec.isEmpty() && !(tool = kfxParseToolSpec(spec, error)))
        return kfxFail(error);
    std::unique_ptr<mcToolpath> toolpath;
    if (streamPath.isEmpty()) {
        toolpath = ReadToolpath(toolpathPath, error);
        if (toolpath && tool && !toolpath->SetTool(tool.get()))
            return kfxFail(QStringLiteral("the tool cannot be used"));
    } else {
        toolpath = StreamToolpath(streamPath, std::move(tool), error);
    }
    if (!toolpath)
        return kfxFail(error);
    if (!toolpath->GetTool())
        return kfxFail(QStringLiteral("the toolpath has no tool"));
    std::unique_ptr<cmMeshModel> model = kfxReadModelFile(files[0], error);
    if (!model)
        return kfxFail(error);
    if (model->IsEmpty())
        return kfxFail(QStringLiteral("the model holds no height"));

    HeadlessDisplay display;
    display.cancelAt = cancelAt;
    mcSimulationPostProcessor::Display how;
    how.animate = animate;
    mcSimulationPostProcessor output(toolpath.get(), model.get(), &display, nullptr, true, animate, how);
    if (output.IsFailed())
        return kfxFail(QStringLiteral("the tool cannot be copied"));
    toolpath->Simulate(model.get(), nullptr, &output, nullptr, false);
    const int moves = output.GetMovesHandled();
    const double distance = output.GetDistanceDone();
    output.EndOutput();
    if (!kfxWriteModelFile(*model, files[1], error))
        return kfxFail(error);
    QJsonObject root;
    root.insert(QStringLiteral("moves"), moves);
    root.insert(QStringLiteral("distance"), distance);
    root.insert(QStringLiteral("cancelled"), display.cancelled);
    root.insert(QStringLiteral("progress"), display.progress);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
