// kfxtool dxf-export: a described job written to a DXF file as the program's DXF export writes it.
//
//   dxf-export JOB.json OUT [--version TEXT] [--selected] [--tol T] [--dwg] [--inch]
//   JOB: {"layers":[{"name","colour":[r,g,b],"visible","locked","objects":[{"selected":b,"fixture":TEXT}]}]}
//   -> {"file","version":"AC10xx","layers":[names],"polylines":n,"extmin":[x,y],"extmax":[x,y]}
//
// Without --version "ACAD12"; without --tol the callers' default, 5 times the closure tolerance (0.005 mm or
// 0.0002 in); --tol goes to the export as given. Each fixture contour becomes one contour object.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContourFixture.h"
#include "io/odaExportDxf.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utColour.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Declared ahead because the command object needs the function's address while the function names
// the command object in its usage errors.
int RunDxfExport(const QStringList& args);
const kfxCommand s_dxfExport("dxf-export",
                             "dxf-export JOB.json OUT [--version TEXT] [--selected] [--tol T] [--dwg] [--inch]",
                             RunDxfExport);

// The job's layers and objects; false after printing the error.
bool BuildJob(const QJsonObject& job, vcCadLayerManager& layers, int& status)
{
    // A missing or non-array "layers" reads as an empty array, so such a job builds no layers and
    // is not reported as an error here.
    for (const QJsonValue& lv : job.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject l = lv.toObject();
        auto* layer = new vcCadLayer(l.value(QStringLiteral("name")).toString());
        const QJsonArray c = l.value(QStringLiteral("colour")).toArray();
        // Reading past the end of the array gives an undefined value, which toInt turns into 0: a
        // missing colour becomes black, and [255] becomes pure red.
        layer->SetColour(RGB(c.at(0).toInt(), c.at(1).toInt(), c.at(2).toInt()));
        // The default also covers values that are not JSON booleans, so "visible": 0 leaves the
        // layer visible; only a literal false hides it.
        layer->SetVisible(l.value(QStringLiteral("visible")).toBool(true));
        layer->SetLocked(l.value(QStringLiteral("locked")).toBool(false));
        // The layer joins the manager before its objects are read, so the early return on a bad
        // fixture does not leave it as a stray pointer.
        layers.AddLayer(layer, -1);
        for (const QJsonValue& ov : l.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject o = ov.toObject();
            vdContourFixture::ContourList contours;
            try {
                contours = vdContourFixture::Read(o.value(QStringLiteral("fixture")).toString().toStdString());
            } catch (const vdContourFixtureError& e) {
                // The exit code goes out through status because the return value only says whether
                // to go on; on success status is left untouched.
                status = kfxFail(QStringLiteral("layer %1: %2").arg(layer->GetName(), QString::fromStdString(e.what())));
                return false;
            }
            for (auto& contour : contours) {
                auto* object = new vcCadContour(contour.release());
                // A fixture may hold several contours, and the one "selected" value applies to
                // each of them: three contours in a selected entry give three selected objects.
                object->SetFlag(vcCadObject::kStateSelected, o.value(QStringLiteral("selected")).toBool(false));
                layer->AddObject(object, false);
            }
        }
    }
    return true;
}

int RunDxfExport(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_dxfExport);
    QString version = QStringLiteral("ACAD12");
    bool selected = false, dwg = false, inch = false, haveTol = false;
    double tol = 0.0;
    for (int i = 2; i < args.size(); ++i) {
        // The bound check makes a trailing --version without a value fall through to the usage
        // error. The value is taken whatever it looks like, so "--version --dwg" asks for a
        // version named "--dwg" and does not set the flag.
        if (args[i] == QLatin1String("--version") && i + 1 < args.size()) {
            version = args[++i];
        } else if (args[i] == QLatin1String("--tol") && i + 1 < args.size()) {
            bool ok = false;
            tol = args[++i].toDouble(&ok);
            if (!ok)
                return kfxFail(QStringLiteral("bad tolerance %1").arg(args[i]));
            // A separate flag is needed because 0 is also the initial value of tol: it keeps an
            // explicit "--tol 0" from being replaced by the default.
            haveTol = true;
        } else if (args[i] == QLatin1String("--selected")) {
            selected = true;
        } else if (args[i] == QLatin1String("--dwg")) {
            dwg = true;
        } else if (args[i] == QLatin1String("--inch")) {
            inch = true;
        } else {
            return kfxUsageError(s_dxfExport);
        }
    }
    // Worked out only after the loop, since --inch may come anywhere among the options and decides
    // the unit of the default.
    if (!haveTol)
        tol = 5.0 * (inch ? 0.00004 : 0.001);
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("cannot read %1").arg(args[0]));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A failed parse leaves a null document, which is not an object either, so one test stops both
    // broken JSON and a root that is an array.
    if (!doc.isObject())
        return kfxFail(QStringLiteral("%1: %2").arg(args[0], parseError.errorString()));
    vcCadLayerManager layers;
    int status = 0;
    if (!BuildJob(doc.object(), layers, status))
        return status;

    odaExportSummary summary;
    QString message;
    // The exporter's own message is preferred; the general text stands in when that message is
    // empty or only white space. The summary is read only after success.
    if (!odaExportDxf(args[1], tol, version, dwg, selected, &layers, inch, &summary, &message))
        return kfxFail(message.trimmed().isEmpty() ? QStringLiteral("%1 was not written").arg(args[1]) : message.trimmed());
    QJsonObject root;
    root.insert(QStringLiteral("file"), args[1]);
    root.insert(QStringLiteral("version"), summary.versionCode);
    root.insert(QStringLiteral("layers"), QJsonArray::fromStringList(summary.layers));
    root.insert(QStringLiteral("polylines"), summary.polylines);
    root.insert(QStringLiteral("extmin"), QJsonArray{summary.extMin[0], summary.extMin[1]});
    root.insert(QStringLiteral("extmax"), QJsonArray{summary.extMax[0], summary.extMax[1]});
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
