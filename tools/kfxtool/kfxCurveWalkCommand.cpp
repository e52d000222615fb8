// kfxtool curve-walk: the base-curve walker on the first contour of a fixture file.
//
//   curve-walk FIXTURE --offset O --mode 0|1|2 --moves D,D,... [--wrap]
//       Init at the offset in the mode (0 start, 1 end, 2 middle), then each move in turn.
//       [{"result", "position", "segment", "within", "point": [x, y], "normal": [x, y]}, ...]: after Init and
//       after every move.

#include "drawing/txtBaseCurve.h"
#include "drawing/txtCurveWalker.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Turns the command line into an offset, a mode and a list of moves, then drives one walker over a
// base curve built from the fixture and prints its state as JSON. Arguments are checked before the
// fixture is read, so a usage error comes first. The function is declared ahead of the command
// object because each refers to the other.
int RunCurveWalk(const QStringList& args);
const kfxCommand s_curveWalk("curve-walk", "curve-walk FIXTURE --offset O --mode 0|1|2 --moves D,D,... [--wrap]",
                             RunCurveWalk);

QJsonObject State(txtCurveWalker& walker, bool result)
{
    QJsonObject state;
    state.insert(QStringLiteral("result"), result);
    state.insert(QStringLiteral("position"), walker.GetPosition());
    state.insert(QStringLiteral("segment"), walker.GetSegment());
    state.insert(QStringLiteral("within"), walker.GetWithin());
    const gePoint2 p = walker.GetPoint();
    const geVector2 n = walker.GetNormal();
    state.insert(QStringLiteral("point"), QJsonArray{p.x, p.y});
    state.insert(QStringLiteral("normal"), QJsonArray{n.x, n.y});
    return state;
}

int RunCurveWalk(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_curveWalk);
    double offset = 0.0;
    int mode = 0;
    bool wrap = false;
    std::vector<double> moves;
    // Starts at 1 because args[0] is the fixture path. An option given last without its value
    // fails the size test and ends in the usage error.
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--wrap")) {
            wrap = true;
        } else if (args[i] == QLatin1String("--offset") && i + 1 < args.size()) {
            offset = args[++i].toDouble(&ok);
        } else if (args[i] == QLatin1String("--mode") && i + 1 < args.size()) {
            mode = args[++i].toInt(&ok);
        } else if (args[i] == QLatin1String("--moves") && i + 1 < args.size()) {
            // Empty parts are skipped, so "5,,-2" gives two moves, and a repeated --moves adds to
            // the list.
            for (const QString& word : args[++i].split(',', Qt::SkipEmptyParts)) {
                moves.push_back(word.toDouble(&ok));
                // Leaves at the first bad word; in "1,x,3" the 3 would otherwise set ok back to
                // true.
                if (!ok)
                    break;
            }
        } else {
            return kfxUsageError(s_curveWalk);
        }
        if (!ok)
            return kfxUsageError(s_curveWalk);
    }
    // Declared outside the try because the curve below is built from a raw pointer into this list.
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    if (contours.empty())
        return kfxFail(QStringLiteral("the fixture holds no contour"));
    txtBaseCurve curve(contours.front().get());
    if (curve.GetSegmentCount() < 1)
        return kfxFail(QStringLiteral("the contour gives no base curve"));
    txtCurveWalker walker;
    if (!walker.Init(&curve, offset, mode))
        return kfxFail(QStringLiteral("bad start mode %1").arg(mode));
    QJsonArray states;
    states.append(State(walker, true));
    // A move that returns false is recorded and the walk goes on, so N moves print N + 1 states.
    for (double d : moves) {
        const bool result = walker.Move(d, wrap);
        states.append(State(walker, result));
    }
    return kfxPrintJson(QJsonDocument(states));
}

} // namespace
