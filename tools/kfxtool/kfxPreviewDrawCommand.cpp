// kfxtool preview-draw FIXTURE --scale S [--style N] [--diameter D] [--inch-diameter] [--no-start-markers]
// [--solid] [--hidden]: what a toolpath preview of the fixture's paths draws in a 2D view of S pixels per
// millimetre, in order: {"kind": "polyline"|"handle"|"circle"|"polygon", "colour": [r, g, b], "points": [[x, y],
// ...]}, handles with "half" and "fill", circles with "radius" (pixels). The preview's toolpath is in the toolpath
// manager, visible unless --hidden; --solid switches the solid view on.

#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcCadView.h"
#include "drawing/vcFilledShapeView.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

// Runs a toolpath preview's drawing code against a view that paints nothing and appends each call
// it records to a JSON array. The handler checks its options, sets up the millimetre job, reads
// the fixture's contours, registers a toolpath and then lets the preview draw once. The preview
// knows that toolpath by its UUID alone, so the toolpath has to be in the manager before drawing.
// Pen colour reaches the record through state: SelectPen stores it and later polylines pick it up,
// while handles, circles and polygons carry their own colours.
int RunPreviewDraw(const QStringList& args);
// The object holds a pointer to the handler and the handler names the object in its usage errors,
// hence the declaration ahead of it.
const kfxCommand s_previewDraw("preview-draw",
                               "preview-draw FIXTURE --scale S [--style N] [--diameter D] [--inch-diameter] "
                               "[--no-start-markers] [--solid] [--hidden]",
                               RunPreviewDraw);

QJsonArray Colour(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte, then green, then blue, so 0x00FF8000 becomes [0,
    // 128, 255].
    return QJsonArray{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// The pointer must cover n points; a count of 0 gives an empty array without reading it.
QJsonArray PointsJson(const gePoint2* p, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonArray{p[i].x, p[i].y});
    return out;
}

// A view that records what is drawn.
class RecordingView : public vcCadView, public vcFilledShapeView
{
public:
    // Kept in call order, which is the order of the printed output.
    QJsonArray calls;

    void DrawPolyline(const gePoint2* points, int count, bool) override
    {
        calls.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("polyline")},
                                 {QStringLiteral("colour"), Colour(m_pen)},
                                 {QStringLiteral("points"), PointsJson(points, count)}});
    }
    // Recorded under the kind "polyline", so the output does not tell the two calls apart.
    void DrawPointArray(const gePoint2* points, int count, bool xorMode) override
    {
        DrawPolyline(points, count, xorMode);
    }
    void DrawHandleBox(const gePoint2& world, int halfSize, COLORREF outline, bool, bool fill,
                       COLORREF fillColour) override
    {
        QJsonObject o{{QStringLiteral("kind"), QStringLiteral("handle")},
                      {QStringLiteral("colour"), Colour(outline)},
                      {QStringLiteral("points"), PointsJson(&world, 1)},
                      {QStringLiteral("half"), halfSize}};
        // The value is either a colour triple or the JSON value false, so a reader has to test its
        // type before indexing it.
        o[QStringLiteral("fill")] = fill ? QJsonValue(Colour(fillColour)) : QJsonValue(false);
        calls.append(o);
    }
    // Tip text leaves no trace in the record.
    void DrawTipText(const QString&, int, int, QRect*, void*, bool, int, COLORREF) override {}
    void DrawFilledCircle(const gePoint2& centre, int pixelRadius, COLORREF colour) override
    {
        calls.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("circle")},
                                 {QStringLiteral("colour"), Colour(colour)},
                                 {QStringLiteral("points"), PointsJson(&centre, 1)},
                                 {QStringLiteral("radius"), pixelRadius}});
    }
    void DrawFilledPolygon(const gePoint2* points, int count, COLORREF colour) override
    {
        calls.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("polygon")},
                                 {QStringLiteral("colour"), Colour(colour)},
                                 {QStringLiteral("points"), PointsJson(points, count)}});
    }

protected:
    // Runs before the polylines it affects; the second argument is dropped, so only the colour is
    // remembered.
    void SelectPen(COLORREF colour, bool) override { m_pen = colour; }

private:
    // Polylines drawn before any SelectPen call are recorded as [0, 0, 0].
    COLORREF m_pen = 0;
};

int RunPreviewDraw(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_previewDraw);
    // The scale starts at an invalid 0, which makes --scale compulsory through the range check
    // below.
    double scale = 0.0, diameter = 0.0;
    int style = 0;
    bool inchDiameter = false, startMarkers = true, solid = false, hidden = false;
    // Starts at 1 because args[0] is the fixture. A value option in last place fails its i + 1
    // test and falls through to the usage error.
    for (qsizetype i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--scale") && i + 1 < args.size())
            scale = args[++i].toDouble(&ok);
        else if (args[i] == QLatin1String("--style") && i + 1 < args.size())
            style = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--diameter") && i + 1 < args.size())
            diameter = args[++i].toDouble(&ok);
        else if (args[i] == QLatin1String("--inch-diameter"))
            inchDiameter = true;
        else if (args[i] == QLatin1String("--no-start-markers"))
            startMarkers = false;
        else if (args[i] == QLatin1String("--solid"))
            solid = true;
        else if (args[i] == QLatin1String("--hidden"))
            hidden = true;
        else
            return kfxUsageError(s_previewDraw);
        // Here i has already moved on to the value, so the message quotes the bad text and not the
        // option.
        if (!ok)
            return kfxFail(QStringLiteral("not a number: %1").arg(args[i]));
    }
    // Written as !(scale > 0.0) so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0) || !std::isfinite(scale) || scale > 1e6 || !std::isfinite(diameter))
        return kfxFail(QStringLiteral("--scale needs a number above 0"));
    // The job is set up first because the toolpath built below takes its position data from it.
    const mcToolpathPosData setup = kfxSetUpMillimetreJob();
    auto paths = std::make_unique<vdContourGroup>(true);
    QString error;
    if (!kfxReadFixtureGroup(args[0], *paths, error))
        return kfxFail(error);

    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto* toolpath = new mcToolpath(QStringLiteral("Preview"), new mcEndMillTool(data, 0.0, false), setup, nullptr);
    toolpath->SetVisible(!hidden);
    // The id is the only link between the preview and the toolpath, as the preview is given no
    // pointer to it.
    const UUID id = toolpath->GetUUID();
    mcGetToolpathManager().AddToolpath(toolpath);

    // release() gives up this function's hold on the contours, so paths is null from here on. The
    // unit flag is passed inverted: true means a diameter in millimetres.
    vcCadToolpathPreview preview(id, paths.release(), style, diameter, !inchDiameter, startMarkers);
    // A static setting, shared by all previews, which must be in place before Draw.
    vcCadToolpathPreview::SetShowSolid(solid);
    RecordingView view;
    view.SetScale(scale);
    preview.Draw(&view, nullptr, nullptr);
    return kfxPrintJson(QJsonDocument(view.calls));
}

} // namespace
