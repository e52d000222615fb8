// kfxtool apx-element: the approximation elements between two cuts, one case a line.
//
//   apx-element TYPE FILE [--x S] [--flatness F]
//     each line "X0 Y0 DX0 DY0 X1 Y1 DX1 DY1 [UPPER LOWER AX AY BX BY]": the element of TYPE (1 segment, 2 biarc,
//     3 elliptic arc, 4 spline, 5 bi-ellipse) between the two cuts (directions normalised, no boundaries), with
//     shape parameter S (default 0) and spline flatness F (default 0.01); the six extra numbers run SetOffsets
//     (UPPER, LOWER) and then FitsEdge (A, B). Prints {"elements":[...]}.

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "tools/kfxtool/kfxApxJson.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonDocument>

#include <cmath>
#include <memory>

namespace {

int RunElement(const QStringList& args);
const kfxCommand s_element("apx-element", "apx-element TYPE FILE [--x S] [--flatness F]", RunElement);

std::unique_ptr<apx::ApxElem> MakeElement(int type, const apx::Cut& s, const apx::Cut& e, double x)
{
    switch (type) {
    case 1:
        return std::make_unique<apx::ApxSeg>(s, e);
    case 2:
        return std::make_unique<apx::ApxBiarc>(s, e, x);
    case 3:
        return std::make_unique<apx::ApxEll>(s, e, x);
    case 4:
        return std::make_unique<apx::ApxSpline>(s, e, x);
    default:
        return std::make_unique<apx::ApxBiEll>(s, e, x);
    }
}

bool ReadOption(const QString& text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

int RunElement(const QStringList& args)
{
    if (args.size() < 2 || args.size() % 2 != 0)
        return kfxUsageError(s_element);
    bool ok = false;
    const int type = args[0].toInt(&ok);
    if (!ok || type < 1 || type > 5)
        return kfxFail(QStringLiteral("the element type must be 1 to 5, not \"%1\"").arg(args[0]));
    double x = 0.0, flatness = 0.01;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        double* target = args[i] == QLatin1String("--x")          ? &x
                         : args[i] == QLatin1String("--flatness") ? &flatness
                                                                  : nullptr;
        if (!target)
            return kfxUsageError(s_element);
        if (!ReadOption(args[i + 1], *target))
            return kfxFail(QStringLiteral("%1 must be a number, not \"%2\"").arg(args[i], args[i + 1]));
    }
    if (!(flatness > 0.0))
        return kfxFail(QStringLiteral("the flatness must be above 0"));
    std::vector<std::pair<int, QString>> lines;
    QString error;
    if (!kfxApxCaseLines(args[1], lines, error))
        return kfxFail(error);
    const double oldFlatness = apx::SplineFlatness();
    apx::SetSplineFlatness(flatness);
    QJsonArray elements;
    for (const auto& [number, line] : lines) {
        std::vector<double> v;
        if (!kfxApxNumbers(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), 0, v, error)) {
            apx::SetSplineFlatness(oldFlatness);
            return kfxFail(QStringLiteral("line %1: %2").arg(number).arg(error));
        }
        if (v.size() != 8 && v.size() != 14) {
            apx::SetSplineFlatness(oldFlatness);
            return kfxFail(QStringLiteral("line %1: a case has 8 or 14 numbers, not %2").arg(number).arg(v.size()));
        }
        apx::Cut s, e;
        s.point = {v[0], v[1]};
        s.direction = apx::Unit({v[2], v[3]});
        e.point = {v[4], v[5]};
        e.direction = apx::Unit({v[6], v[7]});
        std::unique_ptr<apx::ApxElem> elem = MakeElement(type, s, e, x);
        QJsonObject o = kfxApxElement(*elem);
        if (v.size() == 14) {
            elem->SetOffsets(v[8], v[9]);
            o.insert(QStringLiteral("fits_edge"), elem->FitsEdge({v[10], v[11]}, {v[12], v[13]}));
        }
        elements.append(o);
    }
    apx::SetSplineFlatness(oldFlatness);
    QJsonObject root;
    root.insert(QStringLiteral("elements"), elements);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
