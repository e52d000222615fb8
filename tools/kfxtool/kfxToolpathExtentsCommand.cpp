// kfxtool toolpath-extents TOOLPATH: the extents outline of a toolpath archive (one toolpath object) as the job
// document makes it. Prints {"extents": [x0, y0, x1, y1] or null, "contours": the outline's contours as lists of
// points}.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcKerfixToContours.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

// Loads one toolpath, has its extents outline made and prints the outline's bounding box and
// points. The shared job is set up first, then the archive is read, and the outline is built from
// the loaded toolpath. A failed read ends the command, whereas a toolpath without an outline is
// still a normal result.
int RunToolpathExtents(const QStringList& args);
const kfxCommand s_extents("toolpath-extents", "toolpath-extents TOOLPATH", RunToolpathExtents);

int RunToolpathExtents(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_extents);
    // Called for the job state it leaves behind; the returned setup is not needed here.
    kfxSetUpMillimetreJob();
    QString error;
    std::unique_ptr<mcToolpath> toolpath = kfxReadToolpathArchive(args[0], error);
    if (!toolpath)
        return kfxFail(error);
    std::unique_ptr<vdContourGroup> outline(mcMakeToolpathExtentsOutline(toolpath.get()));
    QJsonObject root;
    QJsonArray contours;
    if (outline) {
        const geBox2 box = outline->BoundingBox2D();
        root[QStringLiteral("extents")] = QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()};
        // Lists the contour's start point and then the end of each span, so n spans give n + 1
        // points. A rectangle of four lines closed on itself gives five, the last equal to the
        // first. Z is dropped.
        for (POSITION pos = outline->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            QJsonArray points;
            const gePoint3 s = c->StartPoint3D();
            points.append(QJsonArray{s.x, s.y});
            for (POSITION sp = c->GetHeadPosition(); sp;) {
                const gePoint3 e = vdContour::GetNext(sp)->EndPoint3D();
                points.append(QJsonArray{e.x, e.y});
            }
            contours.append(points);
        }
    } else {
        // No outline prints null extents and an empty contour list.
        root[QStringLiteral("extents")] = QJsonValue::Null;
    }
    root[QStringLiteral("contours")] = contours;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
