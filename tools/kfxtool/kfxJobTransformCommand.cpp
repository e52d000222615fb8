// kfxtool job-transform --from UNITS,W,H[,DATUM,X,Y] --to UNITS,W,H[,DATUM,X,Y] [--convert] [--scale]
//                       [--centre MINX,MINY,MAXX,MAXY]
//
// The transform the job setup form puts on the drawing when the job's block changes from the --from block to the
// --to block: UNITS is mm or inch, W and H the size, DATUM the XY datum (0 lower left, 1 lower right, 2 upper
// right, 3 upper left, 4 centre; 0 by default) at the point X, Y (0, 0 by default). --convert: the units switch
// converts (the job setup command); --scale and --centre: the form's data options, --centre with the drawing's
// bounds when the form opened. Prints {"matrix": [[m00, m01, m02], [m10, m11, m12], [m20, m21, m22]],
// "identity": bool} (identity within 0.00001).

#include "machining/mcMaterialBlock.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunJobTransform(const QStringList& args);
const kfxCommand s_jobTransformCommand{
    "job-transform",
    "job-transform --from UNITS,W,H[,DATUM,X,Y] --to UNITS,W,H[,DATUM,X,Y] [--convert] [--scale] "
    "[--centre MINX,MINY,MAXX,MAXY]",
    RunJobTransform};

// UNITS,W,H[,DATUM,X,Y] into a block (Z zero on top, thickness 1); false for a malformed text or a size not
// above 0.
bool ParseBlock(const QString& text, mcMaterialBlock& block)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 3 && parts.size() != 6)
        return false;
    const QString units = parts[0].trimmed();
    if (units != QLatin1String("mm") && units != QLatin1String("inch"))
        return false;
    double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    for (int i = 1; i < parts.size(); ++i) {
        bool ok = false;
        values[i - 1] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    const int datum = int(values[2]);
    if (values[2] != datum || datum < BLC || datum > CENTRE)
        return false;
    return block.SetBlock(units == QLatin1String("mm"), values[0], values[1], 1.0, mcMBXYOrigin(datum),
                          gePoint2(values[3], values[4]), Z_TOP);
}

bool ParseBounds(const QString& text, geBox2& box)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    if (v[0] > v[2] || v[1] > v[3])
        return false;
    box = geBox2(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]));
    return true;
}

int RunJobTransform(const QStringList& args)
{
    mcMaterialBlock from, to;
    bool hasFrom = false, hasTo = false, convert = false, scale = false, centre = false;
    geBox2 bounds;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--convert")) {
            convert = true;
        } else if (a == QLatin1String("--scale")) {
            scale = true;
        } else if ((a == QLatin1String("--from") || a == QLatin1String("--to")) && i + 1 < args.size()) {
            const bool isFrom = a == QLatin1String("--from");
            if (!ParseBlock(args[++i], isFrom ? from : to))
                return kfxFail(QStringLiteral("%1 wants mm or inch, a width and a height above 0, then optionally "
                                              "a datum 0 to 4 and its X and Y")
                                   .arg(a));
            (isFrom ? hasFrom : hasTo) = true;
        } else if (a == QLatin1String("--centre") && i + 1 < args.size()) {
            if (!ParseBounds(args[++i], bounds))
                return kfxFail(QStringLiteral("--centre wants the drawing's bounds: MINX,MINY,MAXX,MAXY"));
            centre = true;
        } else {
            return kfxUsageError(s_jobTransformCommand);
        }
    }
    if (!hasFrom || !hasTo)
        return kfxUsageError(s_jobTransformCommand);

    const geMatrix3 m = ComputeJobDataTransform(from, to, convert, scale, centre, bounds);
    QJsonArray rows;
    for (int r = 0; r < 3; ++r)
        rows.append(QJsonArray{m[r].x, m[r].y, m[r].z});
    QJsonObject out;
    out.insert(QStringLiteral("matrix"), rows);
    out.insert(QStringLiteral("identity"), m.IsIdentity(0.00001));
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
