#pragma once
// What the import and export tests share: running Debian's Python with ezdxf, and the imported layers in a form
// that is easy to compare.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "io/odaOpenDwgReader.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace iotest {

// Runs /usr/bin/python3 with the arguments; the standard output, or an empty text with `ok` false.
inline QByteArray Python(const QStringList& args, bool* ok = nullptr, QByteArray* errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    const bool finished = p.waitForFinished(120000);
    if (errors)
        *errors = p.readAllStandardError();
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Runs a fixture script (its path) that writes its drawings and expected.json (what ezdxf finds in them) into
// `dir`; false with the script's errors when it fails.
inline bool MakeFixtures(const char* script, const QTemporaryDir& dir, QJsonObject& expected, QByteArray& errors)
{
    bool ok = false;
    Python({QString::fromUtf8(script), dir.path()}, &ok, &errors);
    QFile f(dir.filePath(QStringLiteral("expected.json")));
    if (!ok || !f.open(QIODevice::ReadOnly))
        return false;
    expected = QJsonDocument::fromJson(f.readAll()).object();
    return true;
}

// The distance from (x, y) to the polyline through the points.
inline double DistanceToPolyline(const std::vector<std::pair<double, double>>& pts, double x, double y)
{
    double best = 1e300;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].first, ay = pts[i - 1].second, bx = pts[i].first, by = pts[i].second;
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

struct Span
{
    bool arc = false;
    double x0, y0, x1, y1;
    double bulge = 0.0;
};

struct Contour
{
    bool closed = false;
    std::vector<Span> spans;
};

struct Layer
{
    QString name;
    COLORREF colour = 0;
    std::vector<Contour> contours;
};

inline Contour Describe(const vdContour& c)
{
    Contour out;
    out.closed = c.IsClosed();
    for (POSITION sp = c.GetHeadPosition(); sp;) {
        const vdSpan* s = vdContour::GetNext(sp);
        Span span{s->IsArcType(), s->StartPoint3D().x, s->StartPoint3D().y, s->EndPoint3D().x, s->EndPoint3D().y};
        if (span.arc)
            span.bulge = static_cast<const vdArcSpan*>(s)->Bulge();
        out.spans.push_back(span);
    }
    return out;
}

inline std::vector<Layer> Describe(const vcCadLayerManager& target)
{
    std::vector<Layer> layers;
    for (POSITION lp = target.GetHeadPosition(); lp;) {
        const vcCadLayer* l = vcCadLayerManager::GetNext(lp);
        Layer layer{l->GetName(), l->GetColour(), {}};
        for (POSITION op = l->GetObjects().GetHeadPosition(); op;) {
            vcCadObject* o = vcCadObjectList::GetNext(op);
            if (auto* c = dynamic_cast<vcCadContour*>(o); c && c->GetContourConst())
                layer.contours.push_back(Describe(*c->GetContourConst()));
        }
        layers.push_back(layer);
    }
    return layers;
}

inline const Layer* Find(const std::vector<Layer>& layers, const QString& name)
{
    for (const Layer& l : layers)
        if (l.name == name)
            return &l;
    return nullptr;
}

} // namespace iotest
