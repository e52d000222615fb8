// kfxtool apx-transition: the corner transition builder of one element type.
//
//   apx-transition TYPE --line X0 Y0 X1 Y1 --neighbour X0 Y0 DX0 DY0 X1 Y1 DX1 DY1 --fraction F
//                  [--neighbour-x S | --straight] [--line-second]
//     TYPE 2 biarc, 3 elliptic arc, 4 spline, 5 bi-ellipse. The line is a straight segment; the neighbour an
//     element of TYPE between the two cuts with shape parameter S (default 0), or a straight segment with
//     --straight. The line comes first unless --line-second. Prints {"transition":E|null,"controls":...}.

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "engines/powerapx/src/ApxTransitions.h"
#include "tools/kfxtool/kfxApxJson.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonDocument>

#include <cmath>
#include <memory>

namespace {

// Parses an element type and its geometry from the command line, builds a straight segment and its
// neighbour as engine elements, and asks the transition builder of that type to join them. Numbers
// reads the values behind an option; RunTransition checks the combination, builds the two
// elements, calls the builder and prints. A builder that returns null is a normal outcome and
// gives a null transition in the JSON, while bad input ends with the usage text or an error
// message before an element is built.
int RunTransition(const QStringList& args);
const kfxCommand s_transition("apx-transition",
                              "apx-transition TYPE --line X0 Y0 X1 Y1 --neighbour X0 Y0 DX0 DY0 X1 Y1 DX1 DY1 "
                              "--fraction F [--neighbour-x S | --straight] [--line-second]",
                              RunTransition);

bool Numbers(const QStringList& args, qsizetype& i, int count, std::vector<double>& out)
{
    out.clear();
    for (int k = 0; k < count; ++k) {
        if (++i >= args.size())
            return false;
        bool ok = false;
        const double v = args[i].toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

int RunTransition(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_transition);
    bool ok = false;
    const int type = args[0].toInt(&ok);
    if (!ok || type < 2 || type > 5)
        return kfxFail(QStringLiteral("the element type must be 2 to 5, not \"%1\"").arg(args[0]));
    std::vector<double> line, neighbour, fraction, nx;
    bool straight = false, lineSecond = false, haveX = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        bool good = true;
        // An option already read has a non-empty vector, so repeating it fails here without a
        // second read. The flags below get the same effect by testing themselves before the
        // assignment inside the condition.
        if (a == QLatin1String("--line"))
            good = line.empty() && Numbers(args, i, 4, line);
        else if (a == QLatin1String("--neighbour"))
            good = neighbour.empty() && Numbers(args, i, 8, neighbour);
        else if (a == QLatin1String("--fraction"))
            good = fraction.empty() && Numbers(args, i, 1, fraction);
        else if (a == QLatin1String("--neighbour-x"))
            good = !haveX && (haveX = Numbers(args, i, 1, nx));
        else if (a == QLatin1String("--straight"))
            good = !straight && (straight = true);
        else if (a == QLatin1String("--line-second"))
            good = !lineSecond && (lineSecond = true);
        else
            good = false;
        if (!good)
            return kfxUsageError(s_transition);
    }
    // A straight neighbour takes no shape parameter, so --straight and --neighbour-x exclude each
    // other.
    if (line.empty() || neighbour.empty() || fraction.empty() || (straight && haveX))
        return kfxUsageError(s_transition);
    const double x = fraction[0];
    if (!(x > 0.0 && x <= 0.5))
        return kfxFail(QStringLiteral("the fraction must lie above 0 and at most 0.5"));
    const double shape = haveX ? nx[0] : 0.0;

    apx::Cut ls, le;
    ls.point = {line[0], line[1]};
    le.point = {line[2], line[3]};
    // A straight segment has the same direction at both ends, so the two cuts share the unit
    // vector from start to end.
    ls.direction = le.direction = apx::Unit(le.point - ls.point);
    const apx::ApxSeg seg(ls, le);
    apx::Cut ns, ne;
    ns.point = {neighbour[0], neighbour[1]};
    ns.direction = apx::Unit({neighbour[2], neighbour[3]});
    ne.point = {neighbour[4], neighbour[5]};
    ne.direction = apx::Unit({neighbour[6], neighbour[7]});
    std::unique_ptr<apx::ApxElem> other;
    // --straight changes the neighbour's shape alone; TYPE still picks the builder in the switch
    // below.
    if (straight)
        other = std::make_unique<apx::ApxSeg>(ns, ne);
    else if (type == 2)
        other = std::make_unique<apx::ApxBiarc>(ns, ne, shape);
    else if (type == 3)
        other = std::make_unique<apx::ApxEll>(ns, ne, shape);
    else if (type == 4)
        other = std::make_unique<apx::ApxSpline>(ns, ne, shape);
    else
        other = std::make_unique<apx::ApxBiEll>(ns, ne, shape);

    const bool lineFirst = !lineSecond;
    std::unique_ptr<apx::ApxElem> result;
    apx::Point c1, c2;
    switch (type) {
    case 2:
        result = apx::MakeBiarcTransition(seg, *other, x, lineFirst);
        break;
    case 3:
        result = apx::MakeEllTransition(seg, *other, x, lineFirst);
        break;
    case 4:
        result = apx::MakeSplineTransition(seg, *other, x, lineFirst, c1, c2);
        break;
    default:
        result = apx::MakeBiEllTransition(seg, *other, x, lineFirst);
        break;
    }
    QJsonObject root;
    root.insert(QStringLiteral("transition"), result ? QJsonValue(kfxApxElement(*result)) : QJsonValue());
    // The spline builder is the one call that receives c1 and c2, so no other type has control
    // points to print. A null result or a straight neighbour also gives null.
    const bool controls = type == 4 && result && !straight;
    root.insert(QStringLiteral("controls"),
                controls ? QJsonValue(QJsonArray{kfxApxPoint(c1), kfxApxPoint(c2)}) : QJsonValue());
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
