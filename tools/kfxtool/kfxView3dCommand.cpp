// kfxtool view3d STEP...: the 3D view's camera without a window. "box X0 Y0 Z0 X1 Y1 Z1" or "box none" (what the
// drawables measure) and "ortho" or "persp" come before "size W H"; then "view plan|iso|x|y", "fit",
// "wheel DELTA [ctrl]", "project X Y Z", "unproject X Y PLANEZ" and "strip X Y". Each step prints one object:
// the camera's extents, a pixel, a point or the command of the view-button strip.

#include "geometry/y3dDrawable.h"
#include "tools/kfxtool/kfxCommands.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

// Walks the arguments once from left to right, each step word taking its own operands, and drives
// a view core that has no window behind it. The steps fall into two phases, split by the creation
// of the view: earlier steps fill the drawable list and the shared view settings, later ones send
// commands, wheel turns and point queries to the view. A stub host stands in for the application
// meanwhile. Results gather in one array that is printed only at the end, so a bad step anywhere
// means none of them appear.
int RunView3d(const QStringList& args);
// Needs the declaration above because the two refer to each other: this object holds the handler,
// and the handler passes the object to kfxUsageError.
const kfxCommand s_view3d("view3d",
                          "view3d [box X0 Y0 Z0 X1 Y1 Z1|none] [ortho|persp] size W H [view plan|iso|x|y | fit | "
                          "wheel DELTA [ctrl] | project X Y Z | unproject X Y PLANEZ | strip X Y]...",
                          RunView3d);

// Gives the view something to measure without drawing anything. The corners stay in a separate
// field and are copied to m_box whenever the bounds are computed, so a recomputation gives the
// same box again.
class BoxDrawable : public y3dDrawable
{
public:
    explicit BoxDrawable(const geBox3& b) : fixed(b) {}
    bool Draw(y3dGraphicsView*) override { return true; }
    void ComputeBoundingBox() override { m_box = fixed; }

private:
    geBox3 fixed;
};

// Answers the view's host calls with fixed values, except for the modifier keys: GetModifierKeys
// returns whatever the wheel step has put in keys.
class ToolHost : public y3dViewHost
{
public:
    void SetStatus3dPosition(bool, double, double, double, bool) override {}
    int GetModifierKeys() const override { return keys; }
    void ShowMessage(const QString&) override {}
    bool PostCommand(unsigned) override { return false; }
    bool SetWrapMode(int) override { return false; }
    int GetWrapMode() const override { return 0; }
    double GetWrapCircumference() const override { return 0; }
    int keys = 0;
};

QJsonObject CameraState(const y3dViewCamera& c)
{
    return QJsonObject{{QStringLiteral("visibleWidth"), c.visibleWidth},
                       {QStringLiteral("visibleHeight"), c.visibleHeight},
                       {QStringLiteral("near"), c.nearPlane},
                       {QStringLiteral("far"), c.farPlane},
                       {QStringLiteral("scale"), c.scale},
                       {QStringLiteral("cameraDistance"), c.cameraDistance}};
}

// An invalid point has no usable coordinates, so it becomes JSON null and the step still yields a
// result.
QJsonValue PointJson(const gePoint3& p)
{
    if (p.IsInvalid())
        return QJsonValue::Null;
    return QJsonArray{p.x, p.y, p.z};
}

int RunView3d(const QStringList& args)
{
    y3dViewSettings& settings = y3dGetViewSettings();
    // The settings object is shared, not local to this run, so it is put back to its defaults
    // before an ortho or persp step changes it.
    settings.Reset();
    ToolHost host;
    y3dSetViewHost(&host);
    // Clears the global host pointer on every return path, the usage errors included. It must be
    // declared after host: locals are destroyed in reverse order, so the pointer is cleared before
    // the object it points to is gone.
    struct HostReset
    {
        ~HostReset() { y3dSetViewHost(nullptr); }
    } reset;

    y3dDrawableList list;
    std::unique_ptr<BoxDrawable> box;
    std::unique_ptr<y3dViewCore> view;
    QJsonArray out;
    // Reads n numbers starting at argument i into v, and fails when too few arguments are left or
    // one is not a number. It does not move i, so each caller adds the count itself. No caller may
    // ask for more than the six values v holds.
    auto numbers = [&](qsizetype i, int n, double* v) {
        if (i + n > args.size())
            return false;
        for (int k = 0; k < n; ++k) {
            bool ok = false;
            v[k] = args[i + k].toDouble(&ok);
            if (!ok)
                return false;
        }
        return true;
    };
    for (qsizetype i = 0; i < args.size();) {
        const QString step = args[i++];
        double v[6];
        // Until size has created the view, only box, ortho, persp and size are accepted.
        // Afterwards control passes to the chain below, which knows none of these four words, so a
        // second size or a late box is a usage error.
        if (!view) {
            if (step == QLatin1String("box")) {
                box.reset();
                if (i < args.size() && args[i] == QLatin1String("none")) {
                    ++i;
                } else {
                    if (!numbers(i, 6, v))
                        return kfxUsageError(s_view3d);
                    i += 6;
                    box = std::make_unique<BoxDrawable>(geBox3(gePoint3(v[0], v[1], v[2]), gePoint3(v[3], v[4], v[5])));
                    list.AddDrawable(box.get(), false, false);
                }
                out.append(QJsonObject{{QStringLiteral("box"), box ? true : false}});
            } else if (step == QLatin1String("ortho") || step == QLatin1String("persp")) {
                settings.orthographic = step == QLatin1String("ortho");
                out.append(QJsonObject{{QStringLiteral("orthographic"), settings.orthographic}});
            } else if (step == QLatin1String("size")) {
                if (!numbers(i, 2, v))
                    return kfxUsageError(s_view3d);
                i += 2;
                if (v[0] <= 0 || v[1] <= 0)
                    return kfxFail(QStringLiteral("the first size must be valid"));
                // The view gets the list as filled so far, and its initial update runs before it
                // is told its size in pixels.
                view = std::make_unique<y3dViewCore>(&list);
                view->InitialUpdate();
                view->OnSize(int(v[0]), int(v[1]));
                out.append(CameraState(view->GetCamera()));
            } else {
                return kfxUsageError(s_view3d);
            }
            continue;
        }
        if (step == QLatin1String("view")) {
            if (i >= args.size())
                return kfxUsageError(s_view3d);
            const QString which = args[i++];
            unsigned id = 0;
            if (which == QLatin1String("plan"))
                id = y3dViewCore::cmdPlanView;
            else if (which == QLatin1String("iso"))
                id = y3dViewCore::cmdIsoView;
            else if (which == QLatin1String("x"))
                id = y3dViewCore::cmdViewAlongX;
            else if (which == QLatin1String("y"))
                id = y3dViewCore::cmdViewAlongY;
            else
                return kfxUsageError(s_view3d);
            view->OnCommand(id);
            out.append(CameraState(view->GetCamera()));
        } else if (step == QLatin1String("fit")) {
            view->OnCommand(y3dViewCore::cmdZoomToExtents);
            out.append(CameraState(view->GetCamera()));
        } else if (step == QLatin1String("wheel")) {
            if (!numbers(i, 1, v))
                return kfxUsageError(s_view3d);
            ++i;
            // The optional word is looked for after the number. In "wheel 120 ctrl" i first moves
            // past 120, finds ctrl, sets the host's keys and moves on once more; in "wheel 120
            // fit" the word fit is left for the next round. The keys are cleared after the call so
            // that ctrl holds for this one turn only.
            host.keys = 0;
            if (i < args.size() && args[i] == QLatin1String("ctrl")) {
                host.keys = y3dViewHost::ctrlKey;
                ++i;
            }
            // The pointer is placed at the middle of the view, and a fractional delta is cut to a
            // whole number.
            view->OnMouseWheel(0, int(v[0]), view->GetWidth() / 2, view->GetHeight() / 2);
            host.keys = 0;
            out.append(CameraState(view->GetCamera()));
        } else if (step == QLatin1String("project")) {
            if (!numbers(i, 3, v))
                return kfxUsageError(s_view3d);
            i += 3;
            int px[2];
            view->ProjectPoint(gePoint3(v[0], v[1], v[2]), px);
            out.append(QJsonObject{{QStringLiteral("pixel"), QJsonArray{px[0], px[1]}}});
        } else if (step == QLatin1String("unproject")) {
            if (!numbers(i, 3, v))
                return kfxUsageError(s_view3d);
            i += 3;
            // The pixel coordinates are cut to integers, while the plane height keeps its
            // fraction.
            out.append(
                QJsonObject{{QStringLiteral("point"), PointJson(view->UnprojectPixel(int(v[0]), int(v[1]), v[2]))}});
        } else if (step == QLatin1String("strip")) {
            if (!numbers(i, 2, v))
                return kfxUsageError(s_view3d);
            i += 2;
            const unsigned id = view->StripCommandAt(int(v[0]), int(v[1]));
            // A command of zero means that no button lies under the pixel, and is printed as null.
            out.append(QJsonObject{{QStringLiteral("command"), id ? QJsonValue(int(id)) : QJsonValue::Null}});
        } else {
            return kfxUsageError(s_view3d);
        }
    }
    // Reached with no view when the arguments are empty or hold only box, ortho and persp steps.
    if (!view)
        return kfxFail(QStringLiteral("no size given"));
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
