// kfxtool relief-render BLOCK --size W H [--ortho] [--fill-mode N] [--inlay R,G,B] [--unlit] [--drag] --pixel X Y...:
// shades the height model of BLOCK (a file holding the model's block: its length, then the block) alone in a plan
// view fitted to it, on the processor, and prints the chosen pixels of the image buffer (window coordinates) as
// [r, g, b, a].

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <exception>

namespace {

// Declared ahead because the command entry below takes its address, while its body needs that
// entry for the usage errors.
int RunReliefRender(const QStringList& args);
const kfxCommand s_reliefRender("relief-render",
                                "relief-render BLOCK --size W H [--ortho] [--fill-mode N] [--inlay R,G,B] [--unlit] "
                                "[--drag] --pixel X Y [--pixel X Y]...",
                                RunReliefRender);

// A view without a window that can pretend a mouse drag.
class CpuView : public y3dViewCore
{
public:
    using y3dViewCore::y3dViewCore;
    // Set from --drag only after the view is sized and fitted, so those steps still run as if no
    // drag were going on.
    bool dragging = false;
    bool IsDragging() const override { return dragging; }
};

int RunReliefRender(const QStringList& args)
{
    QString path;
    int w = 0;
    int h = 0;
    bool ortho = false;
    bool unlit = false;
    bool drag = false;
    y3dSimulationSettings sim;
    std::vector<std::pair<int, int>> pixels;
    // Reads the argument at i as a whole number and fails when the index is past the end or the
    // text is no number, so callers can ask for i + 1 and i + 2 without checking the length.
    auto intAt = [&](qsizetype i, int& v) {
        if (i >= args.size())
            return false;
        bool ok = false;
        v = args[i].toInt(&ok);
        return ok;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--size")) {
            if (!intAt(i + 1, w) || !intAt(i + 2, h))
                return kfxUsageError(s_reliefRender);
            // Steps over the values just read: with --size at index 1, W and H are at 2 and 3, i
            // becomes 3 and the loop goes on at 4.
            i += 2;
        } else if (a == QLatin1String("--ortho")) {
            ortho = true;
        } else if (a == QLatin1String("--unlit")) {
            unlit = true;
        } else if (a == QLatin1String("--drag")) {
            drag = true;
        } else if (a == QLatin1String("--fill-mode")) {
            if (!intAt(i + 1, sim.fillMode))
                return kfxUsageError(s_reliefRender);
            ++i;
        } else if (a == QLatin1String("--inlay")) {
            // A missing value gives an empty list, which the count of three below rejects like a
            // malformed colour.
            const QStringList c = i + 1 < args.size() ? args[i + 1].split(u',') : QStringList();
            if (c.size() != 3)
                return kfxUsageError(s_reliefRender);
            sim.inlayColour = RGB(c[0].toInt(), c[1].toInt(), c[2].toInt());
            ++i;
        } else if (a == QLatin1String("--pixel")) {
            int x = 0;
            int y = 0;
            if (!intAt(i + 1, x) || !intAt(i + 2, y))
                return kfxUsageError(s_reliefRender);
            pixels.emplace_back(x, y);
            i += 2;
        } else if (path.isEmpty() && !a.startsWith(u'-')) {
            path = a;
        } else {
            return kfxUsageError(s_reliefRender);
        }
    }
    if (path.isEmpty() || w <= 0 || h <= 0 || pixels.empty())
        return kfxUsageError(s_reliefRender);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    auto relief = std::make_unique<rlfDrawableRelief>();
    try {
        // The archive reads from a copy of the file's bytes in memory. An exception thrown while
        // reading becomes the command's error message.
        fwMemFile mem(std::vector<uint8_t>(data.begin(), data.end()));
        fwArchive ar(&mem, fwArchive::load);
        relief->ReadFromArchive(ar);
        ar.Abort();
    } catch (const std::exception& e) {
        return kfxFail(QString::fromUtf8(e.what()));
    }
    relief->lit = !unlit;

    y3dViewSettings& settings = y3dGetViewSettings();
    // The settings object is shared, so it is reset first and the projection chosen afterwards.
    settings.Reset();
    settings.orthographic = ortho;
    y3dSetSimulationSettings(&sim);
    // The installed pointer refers to the local sim, so it must be cleared on every way out, the
    // early return included. Being declared after sim, this guard is destroyed before it.
    struct Restore
    {
        ~Restore() { y3dSetSimulationSettings(nullptr); }
    } restore;

    y3dDrawableList list;
    list.AddDrawable(relief.get(), false, false);
    CpuView view(&list);
    view.InitialUpdate();
    // The size has to be known before the zoom, which fits the model to the W by H window.
    view.OnSize(w, h);
    view.ZoomToExtents();
    view.dragging = drag;
    if (!relief->Draw(&view))
        return kfxFail(QStringLiteral("no image buffer"));
    const y3dImageBuffer* buffer = view.GetImageBuffer();
    QJsonArray out;
    for (const auto& [x, y] : pixels) {
        // A pixel outside the window yields null in its place, so the output keeps one entry per
        // --pixel, in the order given.
        if (x < 0 || y < 0 || x >= w || y >= h) {
            out.append(QJsonValue::Null);
            continue;
        }
        // Window rows count from the top and buffer rows from the bottom: with h = 100, y = 0
        // reads row 99 and y = 99 reads row 0.
        const uint8_t* p = buffer->PixelAt(x, h - y - 1);
        out.append(QJsonArray{p[0], p[1], p[2], p[3]});
    }
    list.RemoveDrawable(relief.get(), false);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("pixels"), out}}));
}

} // namespace
