// kfxtool geom: measures, tests and edits of the contours of a fixture file (the text form of
// vdContourFixture).
//
//   geom measure FILE          {"contours":[{"closed":B,"spans":N,"area":A,"length":L,"extents":[X0,Y0,X1,Y1]}]}
//                              (signed area, anticlockwise positive)
//   geom inside FILE X Y       {"contours":[{"inside":B}]}
//   geom polygonize FILE TOL   the contours as lines through their polygons at TOL, in the fixture form
//   geom closest FILE X Y      {"contours":[{"point":[X,Y,Z],"distance":D}]} (Z interpolated along the span)
//
// The editing commands print the edited contours in the fixture form:
//
//   geom transform FILE A B C D E F     x' = A x + B y + C, y' = D x + E y + F
//   geom transform FILE scale SX SY [CX CY]
//                                       scaling about the centre (the origin without one)
//   geom transform FILE rotate DEG [CX CY]
//                                       anticlockwise rotation in degrees about the centre (the origin)
//   geom transform FILE mirror x|y [AT] mirror in the vertical line x = AT, or the horizontal line y = AT
//                                       (AT 0 without one)
//   geom reverse FILE                   every contour reversed
//   geom join FILE [TOL [all]]          every later (closed) contour connected into the first with a link
//                                       line out and one back, from the first contour's start, or with "all"
//                                       from whichever of its span starts is nearest; the search stops at a
//                                       pair closer than TOL (default 0)
//   geom split FILE SPAN T              span SPAN (from 0) of every contour split at the parameter T (0 < T < 1)
//   geom split FILE SPAN                every contour cut into two before span SPAN (the second keeps it)
//   geom group-dedupe FILE TOL          the contours without the duplicates within TOL (the first line, a
//                                       comment, says how many were removed)
//
// Booleans of two groups (every contour of a file is one member of its group):
//
//   geom boolean OP FILE_A FILE_B       OP union | intersect | difference (A minus B) | xor; the result
//                                       contours in the fixture form, at the smallest tolerance of the input
//                                       contours; an empty result prints no contour
//
// The containment tree of the contours of a file (contours numbered from 0 in file order), built at the
// smallest tolerance of the contours:
//
//   geom tree FILE [open] [nest]        {"contours":[{"parent":P,"depth":D,"clockwise":B}, ...]} in file
//                                       order, P = -1 for the outermost, D = -1 for a contour the tree does
//                                       not hold; the contours oriented by level; "open" places open
//                                       contours under the closed ones holding their middle, "nest" puts
//                                       crossing outermost contours under the larger one
//
// Rejoining broken outlines:
//
//   geom rejoin FILE TOL [reverse] [noturn]
//                                       the open contours joined end to end where their ends lie within TOL,
//                                       closed where a chain comes back on itself; "reverse" lets pieces be
//                                       turned round, "noturn" skips the check that refuses joins turning
//                                       straight back. Printed in the fixture form: the closed contours, the
//                                       open ones, then the single points left over; the first line, a comment,
//                                       gives the three counts

#include "geometry/vdContour.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdContourTree.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

int RunGeom(const QStringList& args);
const kfxCommand s_geom("geom",
                        "geom measure FILE | geom inside FILE X Y | geom polygonize FILE TOL | geom closest FILE X Y"
                        " | geom transform FILE (A B C D E F | scale SX SY [CX CY] | rotate DEG [CX CY] |"
                        " mirror x|y [AT]) | geom reverse FILE | geom join FILE [TOL [all]] |"
                        " geom split FILE SPAN [T] | geom group-dedupe FILE TOL |"
                        " geom boolean union|intersect|difference|xor FILE_A FILE_B | geom tree FILE [open] [nest] |"
                        " geom order FILE",
                        RunGeom);

bool ParseNumber(const QString& text, double& value)
{
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

QJsonValue Number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QJsonObject Result(const QJsonArray& contours)
{
    QJsonObject root;
    root.insert(QStringLiteral("contours"), contours);
    return root;
}

int PrintText(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

int PrintContours(const vdContourFixture::ContourList& contours, const std::string& heading = std::string())
{
    return PrintText(heading + vdContourFixture::Write(contours));
}

int Measure(const vdContourFixture::ContourList& contours)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        o.insert(QStringLiteral("closed"), c->IsClosed());
        o.insert(QStringLiteral("spans"), c->Count());
        o.insert(QStringLiteral("area"), Number(c->GetSignedArea()));
        o.insert(QStringLiteral("length"), Number(c->Length()));
        const geBox2 box = c->BoundingBox2D();
        if (box.IsInvalid())
            o.insert(QStringLiteral("extents"), QJsonValue());
        else
            o.insert(QStringLiteral("extents"), QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()});
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Inside(const vdContourFixture::ContourList& contours, const gePoint2& p)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        o.insert(QStringLiteral("inside"), c->IsPointInside(p));
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Closest(const vdContourFixture::ContourList& contours, const gePoint2& p)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        int index = -1;
        double t = 0.0;
        const gePoint2 q = c->FindClosestPoint(p, &index, &t, 0.0);
        const vdSpan* s = c->GetSpan(index);
        if (q.IsInvalid() || !s) {
            o.insert(QStringLiteral("point"), QJsonValue());
            o.insert(QStringLiteral("distance"), QJsonValue());
        } else {
            const double z = s->StartPoint3D().z + t * (s->EndPoint3D().z - s->StartPoint3D().z);
            o.insert(QStringLiteral("point"), QJsonArray{q.x, q.y, z});
            o.insert(QStringLiteral("distance"), Number(std::sqrt(DistBetweenPointsSq(p, q))));
        }
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Polygonize(const vdContourFixture::ContourList& contours, double tol)
{
    vdContourFixture::ContourList copies;
    for (const auto& c : contours) {
        std::unique_ptr<vdContour> copy(c->CreatePolygonizedCopy(tol, 0.0));
        if (!copy) {
            // A single point has no polygon: it stays as it is.
            copy.reset(c->Clone());
            if (!copy)
                return kfxFail(QStringLiteral("a contour cannot be copied"));
        }
        copy->SetTag(c->GetTag());
        copy->SetTolerance(c->GetTolerance());
        if (c->IsForcedOpen() && copy->Count() > 1 && copy->IsClosed())
            copy->SetForcedOpen(true);
        copies.push_back(std::move(copy));
    }
    return PrintContours(copies);
}

// The matrix of the transform arguments after FILE; false (with the message) when they are not one.
bool TransformMatrix(const QStringList& a, geMatrix3& m, QString& problem)
{
    std::vector<double> v;
    const QString& form = a.isEmpty() ? QString() : a[0];
    const bool named =
        form == QLatin1String("scale") || form == QLatin1String("rotate") || form == QLatin1String("mirror");
    for (qsizetype i = named ? 1 : 0; i < a.size(); ++i) {
        if (form == QLatin1String("mirror") && i == 1)
            continue; // the axis word
        double x = 0.0;
        if (!ParseNumber(a[i], x)) {
            problem = QStringLiteral("\"%1\" is not a number").arg(a[i]);
            return false;
        }
        v.push_back(x);
    }
    if (!named) {
        if (v.size() != 6) {
            problem = QStringLiteral("a transform needs six numbers A B C D E F or a named form");
            return false;
        }
        m = geMatrix3(geVector3(v[0], v[1], v[2]), geVector3(v[3], v[4], v[5]), geVector3(0.0, 0.0, 1.0));
        return true;
    }
    if (form == QLatin1String("scale")) {
        if (v.size() != 2 && v.size() != 4) {
            problem = QStringLiteral("expected \"scale SX SY [CX CY]\"");
            return false;
        }
        const gePoint2 centre = v.size() == 4 ? gePoint2(v[2], v[3]) : gePoint2(0.0, 0.0);
        m = ScalingMatrix2D(centre, geVector2(v[0], v[1]));
        return true;
    }
    if (form == QLatin1String("rotate")) {
        if (v.size() != 1 && v.size() != 3) {
            problem = QStringLiteral("expected \"rotate DEG [CX CY]\"");
            return false;
        }
        const gePoint2 centre = v.size() == 3 ? gePoint2(v[1], v[2]) : gePoint2(0.0, 0.0);
        m = RotationMatrix2D(centre, v[0]);
        return true;
    }
    const QString axis = a.size() > 1 ? a[1] : QString();
    if ((axis != QLatin1String("x") && axis != QLatin1String("y")) || v.size() > 1) {
        problem = QStringLiteral("expected \"mirror x|y [AT]\"");
        return false;
    }
    const double at = v.empty() ? 0.0 : v[0];
    if (axis == QLatin1String("x"))
        m = geMatrix3(geVector3(-1.0, 0.0, 2.0 * at), geVector3(0.0, 1.0, 0.0), geVector3(0.0, 0.0, 1.0));
    else
        m = geMatrix3(geVector3(1.0, 0.0, 0.0), geVector3(0.0, -1.0, 2.0 * at), geVector3(0.0, 0.0, 1.0));
    return true;
}

int Transform(vdContourFixture::ContourList& contours, const geMatrix3& m)
{
    for (size_t i = 0; i < contours.size(); ++i)
        if (!contours[i]->Transform(m))
            return kfxFail(QStringLiteral("contour %1 cannot be transformed").arg(i + 1));
    return PrintContours(contours);
}

int Reverse(vdContourFixture::ContourList& contours)
{
    for (size_t i = 0; i < contours.size(); ++i)
        if (!contours[i]->Reverse())
            return kfxFail(QStringLiteral("contour %1 cannot be reversed").arg(i + 1));
    return PrintContours(contours);
}

int Join(vdContourFixture::ContourList& contours, double tol, bool allStarts)
{
    if (contours.empty())
        return kfxFail(QStringLiteral("there is no contour to join into"));
    if (contours[0]->IsEmpty())
        return kfxFail(QStringLiteral("contour 1 has no spans"));
    for (size_t i = 1; i < contours.size(); ++i) {
        vdContour* other = contours[i].get();
        if (!other->IsClosed() || other->IsSinglePoint())
            return kfxFail(
                QStringLiteral("contour %1 is not closed: only closed contours can be joined in").arg(i + 1));
        // ConnectTo takes the contour over and deletes it.
        contours[i].release();
        if (!contours[0]->ConnectTo(other, tol, allStarts)) {
            contours[i].reset(other);
            return kfxFail(QStringLiteral("contour %1 cannot be joined in").arg(i + 1));
        }
    }
    contours.resize(1);
    return PrintContours(contours);
}

int Split(vdContourFixture::ContourList& contours, int spanIndex, bool atParameter, double t)
{
    vdContourFixture::ContourList out;
    for (size_t i = 0; i < contours.size(); ++i) {
        vdContour& c = *contours[i];
        vdSpan* s = c.GetSpan(spanIndex);
        if (!s)
            return kfxFail(QStringLiteral("contour %1 has no span %2").arg(i + 1).arg(spanIndex));
        if (atParameter) {
            if (!c.SplitSpanAt(s, t, false))
                return kfxFail(QStringLiteral("span %1 of contour %2 cannot be split").arg(spanIndex).arg(i + 1));
            out.push_back(std::move(contours[i]));
            continue;
        }
        std::unique_ptr<vdContour> second(c.SplitAtSpan(s, false));
        if (!c.IsEmpty())
            out.push_back(std::move(contours[i]));
        if (second)
            out.push_back(std::move(second));
    }
    return PrintContours(out);
}

int Dedupe(vdContourFixture::ContourList& contours, double tol)
{
    vdContourGroup group(true);
    for (auto& c : contours)
        group.AddTail(c.release());
    contours.clear();
    const int removed = group.DeleteDuplicateContours(tol);
    while (vdContour* c = group.RemoveHead())
        contours.emplace_back(c);
    return PrintContours(contours, "# removed " + std::to_string(removed) + " duplicate contours\n");
}

// The contours of a fixture file, or the message of why it cannot be read.
bool ReadContours(const QString& path, vdContourFixture::ContourList& contours, QString& problem)
{
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        if (e.Line() > 0)
            problem =
                QStringLiteral("%1: line %2: %3").arg(path).arg(e.Line()).arg(QString::fromStdString(e.Problem()));
        else
            problem = QString::fromStdString(e.Problem());
        return false;
    }
    return true;
}

// An owning group of the contours (taken out of the list).
std::unique_ptr<vdContourGroup> ToGroup(vdContourFixture::ContourList& contours)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : contours)
        group->AddTail(c.release());
    contours.clear();
    return group;
}

int Boolean(const QStringList& args)
{
    if (args.size() != 4)
        return kfxUsageError(s_geom);
    static const struct
    {
        const char* name;
        int kind;
    } ops[] = {{"union", vdBooleanUnion},
               {"intersect", vdBooleanIntersection},
               {"difference", vdBooleanDifference},
               {"xor", vdBooleanXor}};
    int kind = -1;
    for (const auto& op : ops)
        if (args[1] == QLatin1String(op.name))
            kind = op.kind;
    if (kind < 0)
        return kfxFail(
            QStringLiteral("\"%1\" is not a boolean operation (union, intersect, difference or xor)").arg(args[1]));
    vdContourFixture::ContourList a;
    vdContourFixture::ContourList b;
    QString problem;
    if (!ReadContours(args[2], a, problem) || !ReadContours(args[3], b, problem))
        return kfxFail(problem);
    double tol = 0.0;
    for (const auto* list : {&a, &b})
        for (const auto& c : *list)
            if (c->GetTolerance() > 0.0 && (tol == 0.0 || c->GetTolerance() < tol))
                tol = c->GetTolerance();
    if (!(tol > 0.0))
        return kfxFail(QStringLiteral("the input has no contour with a tolerance above 0"));
    std::unique_ptr<vdContourGroup> groupA = ToGroup(a);
    std::unique_ptr<vdContourGroup> groupB = ToGroup(b);
    // An empty operand: the union and the difference keep the other one, the intersection is empty.
    std::unique_ptr<vdContourGroup> result;
    vdContourGroup empty(true);
    auto closedCount = [](const vdContourGroup& g) { return g.ClosedCount(); };
    if (closedCount(*groupA) == 0 || closedCount(*groupB) == 0) {
        const vdContourGroup& other = closedCount(*groupA) == 0 ? *groupB : *groupA;
        const bool keepsOther =
            kind == vdBooleanUnion || kind == vdBooleanXor || (kind == vdBooleanDifference && closedCount(*groupA) > 0);
        if (keepsOther && closedCount(other) > 0)
            result.reset(ContourGroupBoolean(&other, &other, vdBooleanUnion, tol));
    } else {
        result.reset(ContourGroupBoolean(groupA.get(), groupB.get(), kind, tol));
    }
    vdContourFixture::ContourList out;
    if (result)
        while (vdContour* c = result->RemoveHead())
            out.emplace_back(c);
    return PrintContours(out);
}

// Records, for every contour of the tree, its parent contour and its depth while walking the tree (a loop in
// the tree's own walk, so a tree of any depth needs no recursion here).
class TreeRecorder : public vdContourTreeVisitor
{
public:
    struct Place
    {
        int parent = -1;
        int depth = -1;
    };
    TreeRecorder(const std::unordered_map<const vdContour*, int>& index, size_t count) : places(count), m_index(index)
    {
    }
    bool EnterNode(vdContourTreeNode* node, int depth) override
    {
        if (depth == 0 || !node->contour)
            return true;
        const auto it = m_index.find(node->contour);
        if (it == m_index.end())
            return true;
        Place& place = places[size_t(it->second)];
        place.depth = depth - 1;
        if (node->parent && node->parent->contour) {
            const auto parent = m_index.find(node->parent->contour);
            place.parent = parent == m_index.end() ? -1 : parent->second;
        }
        return true;
    }
    std::vector<Place> places;

private:
    const std::unordered_map<const vdContour*, int>& m_index;
};

int Tree(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 4)
        return kfxUsageError(s_geom);
    // The tree orients the contours by level, as the machining does: outermost anticlockwise, holes clockwise.
    unsigned char options[4] = {1, 0, 0, 0};
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("open"))
            options[vdContourTree::PlaceOpenContours] = 1;
        else if (args[i] == QLatin1String("nest"))
            options[vdContourTree::NestCrossingOutermost] = 1;
        else
            return kfxFail(QStringLiteral("\"%1\" is not a tree option (open or nest)").arg(args[i]));
    }
    vdContourFixture::ContourList contours;
    QString problem;
    if (!ReadContours(args[1], contours, problem))
        return kfxFail(problem);
    double tol = 0.0;
    std::unordered_map<const vdContour*, int> index;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double t = contours[i]->GetTolerance();
        if (t > 0.0 && (tol == 0.0 || t < tol))
            tol = t;
        index.emplace(contours[i].get(), int(i));
    }
    std::vector<vdContour*> order;
    for (const auto& c : contours)
        order.push_back(c.get());
    std::unique_ptr<vdContourGroup> group = ToGroup(contours);
    // The group drops contours it cannot hold (empty ones); those are reported outside the tree.
    std::unordered_map<const vdContour*, bool> live;
    for (POSITION pos = group->GetHeadPosition(); pos;)
        live.emplace(vdContourGroup::GetNext(pos), true);
    TreeRecorder recorder(index, order.size());
    if (!group->IsEmpty()) {
        vdContourTree tree(group.get(), false, options, tol);
        if (tree.HasError())
            return kfxFail(QStringLiteral("the containment tree cannot be built"));
        tree.Traverse(&recorder, true);
    }
    std::string text = "{\"contours\":[";
    for (size_t i = 0; i < order.size(); ++i) {
        const TreeRecorder::Place& place = recorder.places[i];
        if (i)
            text += ',';
        const bool clockwise = live.count(order[i]) && order[i]->GetSignedArea() < 0.0;
        text += "{\"parent\":" + std::to_string(place.parent) + ",\"depth\":" + std::to_string(place.depth) +
                ",\"clockwise\":" + (clockwise ? "true" : "false") + "}";
    }
    text += "]}\n";
    return PrintText(text);
}

// The machining order of the contours of a file: inner contours before the ones that enclose them, nested rings
// chained, at the smallest tolerance of the contours.
int Order(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_geom);
    vdContourFixture::ContourList contours;
    QString problem;
    if (!ReadContours(args[1], contours, problem))
        return kfxFail(problem);
    double tol = 0.0;
    for (const auto& c : contours) {
        const double t = c->GetTolerance();
        if (t > 0.0 && (tol == 0.0 || t < tol))
            tol = t;
    }
    std::unique_ptr<vdContourGroup> group = ToGroup(contours);
    if (!group->IsEmpty()) {
        vdContourGroupSorter sorter;
        if (!sorter.Sort(group.get(), true, tol, tol, nullptr))
            return kfxFail(QStringLiteral("the contours cannot be put in machining order"));
    }
    vdContourFixture::ContourList out;
    while (vdContour* c = group->RemoveHead())
        out.emplace_back(c);
    return PrintContours(out);
}

int Rejoin(const QStringList& args)
{
    if (args.size() < 3 || args.size() > 5)
        return kfxUsageError(s_geom);
    double tol = 0.0;
    if (!ParseNumber(args[2], tol) || tol <= 0.0)
        return kfxFail(QStringLiteral("\"%1\" is not a tolerance (a number above 0)").arg(args[2]));
    bool allowReverse = false;
    bool skipTangentCheck = false;
    for (qsizetype i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("reverse"))
            allowReverse = true;
        else if (args[i] == QLatin1String("noturn"))
            skipTangentCheck = true;
        else
            return kfxFail(QStringLiteral("\"%1\" is not a rejoin option (reverse or noturn)").arg(args[i]));
    }
    vdContourFixture::ContourList contours;
    QString problem;
    if (!ReadContours(args[1], contours, problem))
        return kfxFail(problem);
    vdContourRejoiner rejoiner;
    for (auto& c : contours)
        rejoiner.AddContour(c.release());
    contours.clear();
    if (!rejoiner.Rejoin(tol, allowReverse, nullptr, skipTangentCheck))
        return kfxFail(QStringLiteral("the contours cannot be rejoined"));
    const int closed = rejoiner.GetNumberOfClosedContours();
    const int open = rejoiner.GetNumberOfOpenContours();
    const int points = rejoiner.GetNumberOfSinglePoints();
    std::unique_ptr<vdContourGroup> all(rejoiner.DetachAllContours());
    std::unique_ptr<vdContourGroup> singles(rejoiner.DetachSinglePoints());
    while (vdContour* c = all->RemoveHead())
        contours.emplace_back(c);
    if (singles)
        while (vdContour* c = singles->RemoveHead())
            contours.emplace_back(c);
    return PrintContours(contours, "# closed " + std::to_string(closed) + " open " + std::to_string(open) + " points " +
                                       std::to_string(points) + "\n");
}

int RunGeom(const QStringList& args)
{
    if (args.size() >= 1 && args[0] == QLatin1String("rejoin"))
        return Rejoin(args);
    if (args.size() >= 1 && args[0] == QLatin1String("boolean"))
        return Boolean(args);
    if (args.size() >= 1 && args[0] == QLatin1String("tree"))
        return Tree(args);
    if (args.size() >= 1 && args[0] == QLatin1String("order"))
        return Order(args);
    if (args.size() < 2)
        return kfxUsageError(s_geom);
    const QString& what = args[0];
    const QString& path = args[1];
    const QStringList rest = args.mid(2);
    bool known = true;
    bool countOk = false;
    if (what == QLatin1String("measure") || what == QLatin1String("reverse"))
        countOk = rest.isEmpty();
    else if (what == QLatin1String("inside") || what == QLatin1String("closest"))
        countOk = rest.size() == 2;
    else if (what == QLatin1String("polygonize") || what == QLatin1String("group-dedupe"))
        countOk = rest.size() == 1;
    else if (what == QLatin1String("transform"))
        countOk = !rest.isEmpty();
    else if (what == QLatin1String("join"))
        countOk = rest.size() <= 2 && (rest.size() < 2 || rest[1] == QLatin1String("all"));
    else if (what == QLatin1String("split"))
        countOk = rest.size() == 1 || rest.size() == 2;
    else
        known = false;
    if (!known || !countOk)
        return kfxUsageError(s_geom);

    double x = 0.0;
    double y = 0.0;
    if ((what == QLatin1String("inside") || what == QLatin1String("closest")) &&
        (!ParseNumber(rest[0], x) || !ParseNumber(rest[1], y)))
        return kfxFail(QStringLiteral("\"%1 %2\" is not a point (two numbers)").arg(rest[0], rest[1]));
    double tol = 0.0;
    if ((what == QLatin1String("polygonize") || what == QLatin1String("group-dedupe")) &&
        (!ParseNumber(rest[0], tol) || tol <= 0.0))
        return kfxFail(QStringLiteral("\"%1\" is not a tolerance (a number above 0)").arg(rest[0]));
    if (what == QLatin1String("join") && !rest.isEmpty() && (!ParseNumber(rest[0], tol) || tol < 0.0))
        return kfxFail(QStringLiteral("\"%1\" is not a tolerance (a number, 0 or more)").arg(rest[0]));
    geMatrix3 matrix;
    if (what == QLatin1String("transform")) {
        QString problem;
        if (!TransformMatrix(rest, matrix, problem))
            return kfxFail(problem);
    }
    int spanIndex = 0;
    double t = 0.0;
    if (what == QLatin1String("split")) {
        bool ok = false;
        spanIndex = rest[0].toInt(&ok);
        if (!ok || spanIndex < 0)
            return kfxFail(QStringLiteral("\"%1\" is not a span number (0 or more)").arg(rest[0]));
        if (rest.size() == 2 && (!ParseNumber(rest[1], t) || !(t > 0.0 && t < 1.0)))
            return kfxFail(QStringLiteral("\"%1\" is not a parameter between 0 and 1").arg(rest[1]));
    }

    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        if (e.Line() > 0)
            return kfxFail(
                QStringLiteral("%1: line %2: %3").arg(path).arg(e.Line()).arg(QString::fromStdString(e.Problem())));
        return kfxFail(QString::fromStdString(e.Problem()));
    }
    if (what == QLatin1String("measure"))
        return Measure(contours);
    if (what == QLatin1String("inside"))
        return Inside(contours, gePoint2(x, y));
    if (what == QLatin1String("closest"))
        return Closest(contours, gePoint2(x, y));
    if (what == QLatin1String("polygonize"))
        return Polygonize(contours, tol);
    if (what == QLatin1String("transform"))
        return Transform(contours, matrix);
    if (what == QLatin1String("reverse"))
        return Reverse(contours);
    if (what == QLatin1String("join"))
        return Join(contours, tol, rest.size() == 2);
    if (what == QLatin1String("split"))
        return Split(contours, spanIndex, rest.size() == 2, t);
    return Dedupe(contours, tol);
}

} // namespace
