// kfxtool drawable-plane length1=L length2=L spacing=S [toEdges]: the grid lines a plane drawable draws.

#include "tools/kfxtool/kfxCommands.h"
#include "view3d/y3dPlane.h"

#include <QJsonObject>

namespace {

// Reads the plane's two lengths, the spacing and the edge flag from words in any order, has
// y3dPlane compute the grid, and prints the line count and length of both line families.
int RunDrawablePlane(const QStringList& args);
const kfxCommand s_drawablePlane("drawable-plane", "drawable-plane length1=L length2=L spacing=S [toEdges]",
                                 RunDrawablePlane);

int RunDrawablePlane(const QStringList& args)
{
    // These values stand for whatever is not given, so the command also runs with no arguments.
    double l1 = 100;
    double l2 = 100;
    double s = 1;
    bool toEdges = false;
    for (const QString& a : args) {
        bool ok = true;
        // All three prefixes are 8 characters long, hence mid(8): "length1=250" leaves "250". A
        // prefix with nothing after it fails the conversion and gives the usage error.
        if (a.startsWith(QLatin1String("length1=")))
            l1 = a.mid(8).toDouble(&ok);
        else if (a.startsWith(QLatin1String("length2=")))
            l2 = a.mid(8).toDouble(&ok);
        else if (a.startsWith(QLatin1String("spacing=")))
            s = a.mid(8).toDouble(&ok);
        else if (a == QLatin1String("toEdges"))
            toEdges = true;
        else
            ok = false;
        if (!ok)
            return kfxUsageError(s_drawablePlane);
    }
    const y3dPlane::Grid g = y3dPlane::ComputeGrid(l1, l2, s, toEdges);
    auto family = [](const y3dPlane::GridLines& f) {
        return QJsonObject{{QStringLiteral("count"), f.count}, {QStringLiteral("length"), f.length}};
    };
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("alongEdge2"), family(g.alongEdge2)},
                                                  {QStringLiteral("alongEdge1"), family(g.alongEdge1)}}));
}

} // namespace
