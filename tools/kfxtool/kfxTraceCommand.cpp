// kfxtool trace and rasterise: bitmap boundary tracing and contour rasterising.
//
//   trace IMAGE --index K [--min-area A] [--half] [--curves [--no-polygon] [--no-smooth] [--no-opticurve]
//         [--corner C] [--tolerance T]] [--cancel-after N]
//     IMAGE an 8-bit palette or grey PNG or PGM; K the palette index or grey value traced; row 0 is the
//     picture's bottom row (the region of K is traced as one index of a two-level picture, as 255 is the
//     tracer's visited mark). --half traces the picture at twice its size with half resolution, as the
//     vectorisation form does. --cancel-after N cancels the trace when boundary N + 1 would start. Prints
//     {"boundaries": [{"hole", "points", "area"}], "contours", "cornerLimit", "pixelTolerance", "cancelled"};
//     the contours come from the boundaries' own polygons, or with --curves from the curve stages.
//   rasterise FIXTURE --size W H --box X0 Y0 X1 Y1
//     the fixture's contours filled into a W x H mask over the box; prints {"bytesPerRow", "rows"} with row 0
//     first and "1" for a set pixel.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "io/imgRasterise.h"
#include "io/imgTraceCurve.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utProgressBar.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

int RunTrace(const QStringList& args);
const kfxCommand s_trace("trace",
                         "trace IMAGE --index K [--min-area A] [--half] [--curves [--no-polygon] [--no-smooth] "
                         "[--no-opticurve] [--corner C] [--tolerance T]] [--cancel-after N]",
                         RunTrace);
int RunRasterise(const QStringList& args);
const kfxCommand s_rasterise("rasterise", "rasterise FIXTURE --size W H --box X0 Y0 X1 Y1", RunRasterise);

// A progress bar that answers "stop" when a given number of boundaries has been started.
class CancelAfter : public utProgressBar
{
public:
    explicit CancelAfter(long long steps) : m_left(steps) {}
    bool SetProgress(int) override { return !m_cancelled; }
    bool Step() override
    {
        if (--m_left < 0)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool IsCancelled() override { return m_cancelled; }
    bool SetText(const QString&, bool) override { return true; }

private:
    long long m_left;
    bool m_cancelled = false;
};

bool ReadNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

int RunTrace(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_trace);
    long long index = -1;
    double minArea = 0.0, corner = 0.0, tolerance = 0.0, cancelAfter = -1.0;
    bool half = false, curves = false, polygon = true, smooth = true, opticurve = true;
    bool haveCorner = false, haveTolerance = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        double v = 0.0;
        if (a == QLatin1String("--half")) {
            half = true;
        } else if (a == QLatin1String("--curves")) {
            curves = true;
        } else if (a == QLatin1String("--no-polygon")) {
            polygon = false;
        } else if (a == QLatin1String("--no-smooth")) {
            smooth = false;
        } else if (a == QLatin1String("--no-opticurve")) {
            opticurve = false;
        } else if (a == QLatin1String("--index") && hasValue) {
            bool ok = false;
            index = args[++i].toLongLong(&ok);
            if (!ok || index < 0)
                return kfxFail(QStringLiteral("--index must be a whole number of 0 or more, not \"%1\"").arg(args[i]));
            if (index > 255)
                return kfxFail(QStringLiteral("--index %1 is above 255").arg(index));
        } else if ((a == QLatin1String("--min-area") || a == QLatin1String("--corner") ||
                    a == QLatin1String("--tolerance") || a == QLatin1String("--cancel-after")) &&
                   hasValue) {
            if (!ReadNumber(args[++i], v))
                return kfxFail(QStringLiteral("%1 must be a number, not \"%2\"").arg(a, args[i]));
            if (a == QLatin1String("--min-area")) {
                minArea = v;
            } else if (a == QLatin1String("--corner")) {
                corner = v;
                haveCorner = true;
            } else if (a == QLatin1String("--tolerance")) {
                tolerance = v;
                haveTolerance = true;
            } else {
                if (v < 0.0 || v != std::floor(v))
                    return kfxFail(QStringLiteral("--cancel-after must be a whole number of 0 or more"));
                cancelAfter = v;
            }
        } else {
            return kfxUsageError(s_trace);
        }
    }
    if (index < 0)
        return kfxUsageError(s_trace);
    if (!curves && (!polygon || !smooth || !opticurve || haveCorner || haveTolerance))
        return kfxFail(QStringLiteral("the curve options need --curves"));

    const QImage picture(args[0]);
    if (picture.isNull())
        return kfxFail(QStringLiteral("\"%1\" cannot be read as a picture").arg(args[0]));
    auto image = std::make_unique<imgIndexedImage>(0, 0);
    QString reason;
    if (!imgIndexedImage::FromQImage(picture, *image, &reason))
        return kfxFail(QStringLiteral("%1: %2").arg(args[0], reason));
    // The tracer marks the pixels it visits with 255, so a picture's own pixels of 255 (white in a grey picture)
    // would join every region: the region of K is traced as index 1 of a picture of 0 and 1 instead.
    for (int y = 0; y < image->GetHeight(); ++y) {
        uint8_t* row = image->Row(y);
        for (int x = 0; x < image->GetWidth(); ++x)
            row[x] = row[x] == index ? 1 : 0;
    }
    if (half) {
        *image = image->Doubled();
        if (!image->HasPixels())
            return kfxFail(QStringLiteral("%1: the picture is too large to trace at twice its size").arg(args[0]));
    }

    LoadTraceBitmapSettings();
    if (haveCorner)
        SetTraceCornerLimit(corner);
    if (haveTolerance)
        SetTracePixelTolerance(tolerance);

    std::unique_ptr<CancelAfter> progress;
    if (cancelAfter >= 0.0)
        progress = std::make_unique<CancelAfter>(static_cast<long long>(cancelAfter));
    ImgBoundaryTracer tracer(image.release(), true, half);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(1, minArea, progress.get()));

    QJsonArray boundaries;
    std::vector<std::unique_ptr<vdContour>> contours;
    if (list) {
        for (const imgBoundary* b : *list) {
            QJsonObject entry;
            entry[QStringLiteral("hole")] = b->IsHole();
            QJsonArray points;
            for (const imgBoundaryPoint& p : b->GetPoints())
                points.append(QJsonArray{p.x, p.y});
            entry[QStringLiteral("points")] = points;
            entry[QStringLiteral("area")] = b->Area();
            boundaries.append(entry);
            std::unique_ptr<vdContour> c(curves ? TraceBoundaryCurve(*b, polygon, true, smooth, opticurve)
                                                : b->ToContour());
            if (c)
                contours.push_back(std::move(c));
        }
    }
    std::vector<const vdContour*> out;
    for (const auto& c : contours)
        out.push_back(c.get());
    QJsonObject root;
    root[QStringLiteral("boundaries")] = boundaries;
    root[QStringLiteral("contours")] = QString::fromStdString(vdContourFixture::Write(out));
    root[QStringLiteral("cornerLimit")] = GetTraceCornerLimit();
    root[QStringLiteral("pixelTolerance")] = GetTracePixelTolerance();
    root[QStringLiteral("cancelled")] = progress ? progress->IsCancelled() : false;
    return kfxPrintJson(QJsonDocument(root));
}

int RunRasterise(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_rasterise);
    double size[2] = {0.0, 0.0}, box[4] = {0.0, 0.0, 0.0, 0.0};
    bool haveSize = false, haveBox = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--size") && i + 2 < args.size()) {
            for (double& v : size)
                if (!ReadNumber(args[++i], v) || v < 1.0 || v != std::floor(v))
                    return kfxFail(QStringLiteral("--size needs two whole numbers of 1 or more"));
            haveSize = true;
        } else if (a == QLatin1String("--box") && i + 4 < args.size()) {
            for (double& v : box)
                if (!ReadNumber(args[++i], v))
                    return kfxFail(QStringLiteral("--box needs four numbers, not \"%1\"").arg(args[i]));
            haveBox = true;
        } else {
            return kfxUsageError(s_rasterise);
        }
    }
    if (!haveSize || !haveBox)
        return kfxUsageError(s_rasterise);
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    vdContourGroup group(true);
    for (auto& c : contours)
        if (c)
            group.AddTail(c.release());
    imgMaskBitmap mask = imgMaskBitmap::Make(size[0] > 16384 ? 0 : int(size[0]), size[1] > 16384 ? 0 : int(size[1]));
    if (mask.bits.empty())
        return kfxFail(QStringLiteral("the mask is 1 to 16384 pixels each way"));
    if (!(box[2] > box[0]) || !(box[3] > box[1]))
        return kfxFail(QStringLiteral("the box needs X1 > X0 and Y1 > Y0"));
    const geBox2 where(gePoint2(box[0], box[1]), gePoint2(box[2], box[3]));
    if (!RasteriseContours(mask, where, group))
        return kfxFail(QStringLiteral("the contours cannot be rasterised into that mask and box"));
    QJsonArray rows;
    for (int y = 0; y < mask.height; ++y) {
        QString row(mask.width, QLatin1Char('0'));
        for (int x = 0; x < mask.width; ++x)
            if (mask.IsSet(x, y))
                row[x] = QLatin1Char('1');
        rows.append(row);
    }
    QJsonObject root;
    root[QStringLiteral("bytesPerRow")] = mask.bytesPerRow;
    root[QStringLiteral("rows")] = rows;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
