// kfxtool voronoi and clearance: the Voronoi diagram of the closed contours of a fixture file (the text form of
// vdContourFixture), computed by the program's diagram driver (contours oriented by nesting, arcs fed as arcs,
// corner filter on).
//
//   voronoi FILE     {"nodes":[{"x":X,"y":Y,"clearance":C}, ...],"edges":[{"from":I,"to":J,"kept":B}, ...]}
//                    every node in job units; every edge with two sites (from and to index the nodes), kept
//                    when it lies inside the material
//   clearance FILE   {"max_clearance":C,"at":[X,Y]}: the largest circle inside the material and its centre

#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "platform/voronoi/vkDiagram.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

int RunVoronoi(const QStringList& args);
int RunClearance(const QStringList& args);
const kfxCommand s_voronoi("voronoi", "voronoi FILE", RunVoronoi);
const kfxCommand s_clearance("clearance", "clearance FILE", RunClearance);

std::unique_ptr<vdVoronoiDiagram> Compute(vdContourGroup* group, int& status)
{
    auto diagram = std::make_unique<vdVoronoiDiagram>(group, true, InMM(), true, true, true, false, nullptr);
    if (diagram->IsFailed()) {
        status = kfxFail(QStringLiteral("the Voronoi diagram could not be computed"));
        return nullptr;
    }
    diagram->GetMaxClearance(); // selects the kept edges
    return diagram;
}

int RunVoronoi(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_voronoi);
    int status = 0;
    std::unique_ptr<vdContourGroup> group = kfxReadClosedContours(args[0], status);
    if (!group)
        return status;
    std::unique_ptr<vdVoronoiDiagram> diagram = Compute(group.get(), status);
    if (!diagram)
        return status;
    const vkDiagram& kit = vkKit();
    QJsonArray nodes;
    for (int i = 0; i < kit.GetNumberOfNodes(); ++i) {
        gePoint3 p(kit.Node(i).x, kit.Node(i).y, kit.Clearance(i));
        vdKitToJob3(p);
        QJsonObject node;
        node.insert(QStringLiteral("x"), p.x);
        node.insert(QStringLiteral("y"), p.y);
        node.insert(QStringLiteral("clearance"), p.z);
        nodes.append(node);
    }
    QJsonArray edges;
    for (int i = 0; i < kit.GetNumberOfEdges(); ++i) {
        const vkEdge& e = kit.Edge(i);
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        QJsonObject edge;
        edge.insert(QStringLiteral("from"), e.n1);
        edge.insert(QStringLiteral("to"), e.n2);
        edge.insert(QStringLiteral("kept"), diagram->IsEdgeValid(i));
        edges.append(edge);
    }
    QJsonObject root;
    root.insert(QStringLiteral("nodes"), nodes);
    root.insert(QStringLiteral("edges"), edges);
    return kfxPrintJson(QJsonDocument(root));
}

int RunClearance(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_clearance);
    int status = 0;
    std::unique_ptr<vdContourGroup> group = kfxReadClosedContours(args[0], status);
    if (!group)
        return status;
    std::unique_ptr<vdVoronoiDiagram> diagram = Compute(group.get(), status);
    if (!diagram)
        return status;
    const vkDiagram& kit = vkKit();
    int best = -1;
    for (int edge : kit.GetEdgeList()) {
        const vkEdge& e = kit.Edge(edge);
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        for (int n : {e.n1, e.n2})
            if (best < 0 || kit.Clearance(n) > kit.Clearance(best))
                best = n;
    }
    QJsonObject root;
    if (best < 0) {
        root.insert(QStringLiteral("max_clearance"), 0.0);
        root.insert(QStringLiteral("at"), QJsonValue());
    } else {
        gePoint3 p(kit.Node(best).x, kit.Node(best).y, kit.Clearance(best));
        vdKitToJob3(p);
        root.insert(QStringLiteral("max_clearance"), diagram->GetMaxClearance());
        root.insert(QStringLiteral("at"), QJsonArray{p.x, p.y});
    }
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
