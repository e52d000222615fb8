// kfxtool arcball STEP...: drives the 3D view's trackball and prints, after every step, the orientation and its
// matrix. Steps: "radius R" (a new controller), "window W H", "down X Y", "move X Y", "up", "orient plan|iso|x|y".

#include "tools/kfxtool/kfxCommands.h"
#include "view3d/CBallController.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

// Replays a list of mouse and view steps on one trackball controller and records its state after
// each. RunArcball reads the words from left to right, applies a step and appends what State
// returns, so the effect of a step depends on those before it. The list is printed once at the
// end, so a bad step anywhere gives the usage text and no states.
int RunArcball(const QStringList& args);
const kfxCommand s_arcball("arcball",
                           "arcball STEP... (radius R | window W H | down X Y | move X Y | up | "
                           "orient plan|iso|x|y)",
                           RunArcball);

// The quaternion is written with w first, then x, y, z; the 16 matrix values keep the order in
// which GetMatrix fills them.
QJsonObject State(const CBallController& ball)
{
    const bcUnitQuaternion& q = ball.GetOrientation();
    float m[16];
    ball.GetMatrix(m);
    QJsonArray mat;
    for (float v : m)
        mat.append(double(v));
    return QJsonObject{{QStringLiteral("q"), QJsonArray{double(q.w), double(q.x), double(q.y), double(q.z)}},
                       {QStringLiteral("m"), mat}};
}

int RunArcball(const QStringList& args)
{
    CBallController ball(0.8f);
    QJsonArray steps;
    // Converts the word at index i without moving i; the caller advances once the values of the
    // step are read. For "down 100 50" the step word is at 0, the values are read at 1 and 2, and
    // i then goes to 3.
    auto number = [&](qsizetype i, double& v) {
        if (i >= args.size())
            return false;
        bool ok = false;
        v = args[i].toDouble(&ok);
        return ok;
    };
    for (qsizetype i = 0; i < args.size();) {
        const QString step = args[i++];
        double a = 0;
        double b = 0;
        if (step == QLatin1String("radius")) {
            if (!number(i, a))
                return kfxUsageError(s_arcball);
            i += 1;
            // Replaces the whole controller, so a window or orientation set by earlier steps has
            // to be given again.
            ball = CBallController(float(a));
        } else if (step == QLatin1String("window") || step == QLatin1String("down") || step == QLatin1String("move")) {
            if (!number(i, a) || !number(i + 1, b))
                return kfxUsageError(s_arcball);
            i += 2;
            // Coordinates may be typed with decimals; the int casts drop the fraction, so 10.9
            // becomes 10.
            if (step == QLatin1String("window"))
                ball.SetWindowRect(0, 0, int(a), int(b));
            else if (step == QLatin1String("down"))
                ball.MouseDown(int(a), int(b));
            else
                ball.MouseMove(int(a), int(b));
        } else if (step == QLatin1String("up")) {
            ball.MouseUp(0, 0);
        } else if (step == QLatin1String("orient")) {
            if (i >= args.size())
                return kfxUsageError(s_arcball);
            const QString o = args[i++];
            if (o == QLatin1String("plan"))
                ball.SetOrientation(CBallController::PlanOrientation());
            else if (o == QLatin1String("iso"))
                ball.SetOrientation(CBallController::IsoOrientation());
            else if (o == QLatin1String("x"))
                ball.SetOrientation(CBallController::AlongXOrientation());
            else if (o == QLatin1String("y"))
                ball.SetOrientation(CBallController::AlongYOrientation());
            else
                return kfxUsageError(s_arcball);
        } else {
            return kfxUsageError(s_arcball);
        }
        steps.append(State(ball));
    }
    if (steps.isEmpty())
        return kfxUsageError(s_arcball);
    return kfxPrintJson(QJsonDocument(steps));
}

} // namespace
