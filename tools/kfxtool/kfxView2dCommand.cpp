// kfxtool view2d SCRIPT: the 2D view's mapping, scroll bars, rulers, rubber band, nudges, snapping and drag
// matrices, one step a line, one JSON object a line for each step, in order.
//
// State steps (each prints {"origin":[x,y],"scale":s,"visible":[x0,y0,x1,y1]}):
//   size W H | origin X Y | scale S | job X0 Y0 X1 Y1 | table X0 Y0 X1 Y1 | zoom PX PY N
//   wheel PX PY DELTA [left|right|middle] | fit X0 Y0 X1 Y1 MARGIN | pan FX FY TX TY (adds "moved", "scroll")
//   scroll h|v line-up|line-down|page-up|page-down|thumb [POS]
// Queries: w2s X Y | s2w PX PY | bars | ruler h|v | band AX AY CX CY [centred] [square]
//   nudge left|up|right|down [shift] [ctrl] | round V BASIS | griddraw
// Snapping on the view's document: guide X Y ANGLE | guides on|off | grid SPACING snap|nosnap [visible]
//   setting NAME VALUE | contours FIXTURE | snap X Y TOL [ref RX RY]
//   toolsnap X Y [ref RX RY] [start SX SY] [shift]
//   drag KIND HX HY CX CY X0 Y0 X1 Y1 [shift] [alt]
// "unset" stands for an unset coordinate pair in pan. "#" starts a comment.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxScriptLines.h"
#include "view2d/vcDragMatrix.h"
#include "view2d/vcRubberBand.h"
#include "view2d/vcRulerTicks.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcStandInDocument.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Plays a script of view steps against one view without a window and prints what each step yields.
// RunView2d resets the shared snapping state, then passes the words of a line to Script::Step,
// which picks a branch by the first word, reads its numbers, drives the mapping, snap manager or a
// tool, and fills a JSON object. Script keeps the document, view, host and test tool between
// lines, so a step builds on what earlier ones set, and their order matters. A failing step prints
// no object and leaves its message in the error string.
int RunView2d(const QStringList& args);
// Holds the address of RunView2d, which in turn names this object for its usage error; hence the
// declaration ahead of it.
const kfxCommand s_view2d("view2d", "view2d SCRIPT", RunView2d);

// A window that only answers the modifier keys of the step.
class ScriptHost : public vcViewHost
{
public:
    // There is no window to refresh, so frame changes and repaints are dropped.
    void FrameChanged(const QRect&) override {}
    void RepaintAll() override {}
    int Modifiers() const override { return modifiers; }
    // Qt modifier flags. Step sets them just before a snapping call and clears them right after,
    // so that a key held in one step doesn't leak into the next.
    int modifiers = 0;
};

// The polyline tool's alignment with its start point.
class AlignedTool : public vcCadTool
{
public:
    explicit AlignedTool(vcViewDocument* doc) : vcCadTool(QStringLiteral("kfxAlignedTool"), doc) { SetSnapping(true); }
    bool SnapToStartPointY(vcCadViewFrame* view, const gePoint2& p, gePoint2& out) override
    {
        // The pick radius divided by the scale is the tolerance in world units: a radius of 8 at
        // scale 4 allows less than 2 units, so a distance of 1.9 aligns and 2 does not. On false,
        // out is left as it was.
        if (start.IsInvalid() || std::abs(p.y - start.y) >= view->GetPickRadius() / view->GetScale())
            return false;
        // Only y is taken over; x still follows the cursor, so the point slides along the
        // horizontal through the start.
        out = gePoint2(p.x, start.y);
        return true;
    }
    bool SnapToStartPointX(vcCadViewFrame* view, const gePoint2& p, gePoint2& out) override
    {
        // The same tolerance as above, measured in x, for the vertical through the start.
        if (start.IsInvalid() || std::abs(p.x - start.x) >= view->GetPickRadius() / view->GetScale())
            return false;
        out = gePoint2(start.x, p.y);
        return true;
    }
    // An invalid point switches both alignments off. Each toolsnap step assigns it anew.
    gePoint2 start;
};

// A number as a whole number, clamped so that no conversion overflows.
int Whole(double v)
{
    // 1e12 becomes 1000000000, which fits a 32-bit int; fractions are cut towards zero, so -2.7
    // gives -2. NaN would pass through the clamp, so callers hand in only numbers that the finite
    // test has let through.
    return int(std::clamp(v, -1e9, 1e9));
}

QJsonArray Pair(double a, double b)
{
    return QJsonArray{a, b};
}

QJsonArray BoxArray(const geBox2& b)
{
    // An invalid box prints as an empty array, so readers must not expect four numbers.
    if (b.IsInvalid())
        return QJsonArray();
    return QJsonArray{b.MinX(), b.MinY(), b.MaxX(), b.MaxY()};
}

QJsonObject State(const vcCadViewFrame& view)
{
    QJsonObject o;
    // Read back from the view after the step, so the output shows what the mapping holds and not
    // what the script asked for.
    const gePoint2& origin = view.Mapping().GetOrigin();
    o.insert(QStringLiteral("origin"), Pair(origin.x, origin.y));
    o.insert(QStringLiteral("scale"), view.Mapping().GetScale());
    o.insert(QStringLiteral("visible"), BoxArray(view.GetVisibleBox()));
    return o;
}

class Script
{
public:
    Script()
    {
        m_view.SetDocument(&m_doc);
        m_view.SetHost(&m_host);
        // The manager is one instance for the whole process and has to look at this script's
        // document for the snap steps.
        vcSnapManager::Instance().SetDocument(&m_doc);
        m_tool = std::make_unique<AlignedTool>(&m_doc);
    }
    // The manager outlives the script; without this it would keep the address of a destroyed
    // document.
    ~Script() { vcSnapManager::Instance().SetDocument(nullptr); }

    // One step; false with the error set.
    bool Step(const QStringList& w, QJsonObject& out, QString& error);

private:
    bool Numbers(const QStringList& w, int from, int count, double* v, QString& error) const
    {
        // from counts words with the command as word 0. Extra words are left alone, as they may be
        // flags or keywords. "snap 1 2 3 ref 5" has 6 words, but the pair after ref needs 5 + 2 =
        // 7, so the error says that snap needs 2 numbers.
        if (w.size() < from + count) {
            error = QStringLiteral("%1 needs %2 numbers").arg(w[0]).arg(count);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            v[i] = w[from + i].toDouble(&ok);
            // The conversion lets "inf" and "nan" through, so they are refused here. The numbers
            // before the bad one are already stored in v.
            if (!ok || !std::isfinite(v[i])) {
                error = QStringLiteral("\"%1\" is not a number").arg(w[from + i]);
                return false;
            }
        }
        return true;
    }
    bool HasWord(const QStringList& w, const char* word, int from) const
    {
        // Matches whole words wherever they stand from that index on, so flags can come in either
        // order; the start index skips the numbers of the step.
        for (int i = from; i < w.size(); ++i)
            if (w[i] == QLatin1String(word))
                return true;
        return false;
    }
    // The two numbers after the keyword, or none.
    bool KeyPoint(const QStringList& w, const char* key, gePoint2& p, bool& given, QString& error) const
    {
        // A missing key is no error: the result is true with given false, and p stays untouched.
        // Only a key without two good numbers after it fails.
        given = false;
        for (int i = 0; i < w.size(); ++i) {
            if (w[i] != QLatin1String(key))
                continue;
            double v[2];
            if (!Numbers(w, i + 1, 2, v, error))
                return false;
            p = gePoint2(v[0], v[1]);
            // The search goes on after a match, so when a key is repeated the last pair counts.
            given = true;
        }
        return true;
    }
    void Sync()
    {
        // The document holds the job and table boxes, and the mapping must be told of them before
        // its scroll bars are updated.
        m_view.Mapping().SetJobBox(m_doc.GetJobBounds());
        m_view.Mapping().SetTableBox(m_doc.GetMachineLook().tableBox);
    }

    // Declared first and so destroyed last: the view and the tool hold its address.
    vcStandInDocument m_doc;
    vcCadViewFrame m_view;
    ScriptHost m_host;
    std::unique_ptr<AlignedTool> m_tool;
};

bool Script::Step(const QStringList& w, QJsonObject& out, QString& error)
{
    const QString& cmd = w[0];
    // Nine is the most numbers that a step reads, which is what drag takes.
    double v[9];
    vcViewMapping& map = m_view.Mapping();
    if (cmd == QLatin1String("size")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        // Checked as doubles, so the conversion to int below can't overflow.
        if (v[0] < 0 || v[1] < 0 || v[0] > 20000 || v[1] > 20000) {
            error = QStringLiteral("size needs 0 to 20000 pixels");
            return false;
        }
        m_view.SetClientSize(int(v[0]), int(v[1]));
        // The bars depend on the client size, so they are updated after it changes and before the
        // state is read.
        map.UpdateScrollBars();
        out = State(m_view);
    } else if (cmd == QLatin1String("origin")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        map.SetOrigin(gePoint2(v[0], v[1]));
        map.UpdateScrollBars();
        // The mapping was changed directly, so the view has to be told. The zoom, wheel and fit
        // steps go through the view's own methods and don't need this call.
        m_view.MappingChanged();
        out = State(m_view);
    } else if (cmd == QLatin1String("scale")) {
        if (!Numbers(w, 1, 1, v, error))
            return false;
        map.SetScale(v[0]);
        map.UpdateScrollBars();
        m_view.MappingChanged();
        out = State(m_view);
    } else if (cmd == QLatin1String("job") || cmd == QLatin1String("table")) {
        if (!Numbers(w, 1, 4, v, error))
            return false;
        // Two opposite corners make the box for either word; only where it is stored differs.
        const geBox2 box(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]));
        if (cmd == QLatin1String("job")) {
            m_doc.SetJobBounds(box);
        } else {
            // The look is fetched, changed and set back as a whole, so that its other fields
            // survive a new table box.
            vcMachineLook look = m_doc.GetMachineLook();
            look.tableBox = box;
            m_doc.SetMachineLook(look);
        }
        Sync();
        map.UpdateScrollBars();
        out = State(m_view);
    } else if (cmd == QLatin1String("zoom")) {
        if (!Numbers(w, 1, 3, v, error))
            return false;
        // All three are cut to whole numbers: a zoom of 2.9 steps zooms by 2.
        m_view.ZoomAtPoint(Whole(v[0]), Whole(v[1]), Whole(v[2]));
        out = State(m_view);
    } else if (cmd == QLatin1String("wheel")) {
        if (!Numbers(w, 1, 3, v, error))
            return false;
        // A wheel turn while a button is down does nothing.
        const bool button = w.size() > 4;
        // A word after the three numbers counts as a held button, whatever it says. Of the delta
        // only the sign matters: 120, 240 and 0 all zoom by 1 step, -120 by -1.
        if (!button)
            m_view.ZoomAtPoint(Whole(v[0]), Whole(v[1]), v[2] < 0 ? -1 : 1);
        out = State(m_view);
    } else if (cmd == QLatin1String("fit")) {
        if (!Numbers(w, 1, 5, v, error))
            return false;
        // The first four numbers are the box corners, the fifth is the margin.
        m_view.ZoomToBox(geBox2(gePoint2(v[0], v[1]), gePoint2(v[2], v[3])), v[4]);
        out = State(m_view);
    } else if (cmd == QLatin1String("pan")) {
        gePoint2 p[2];
        // Index of the next unread word. "unset" takes one word and a pair takes two, so in "pan
        // unset 30 40" it goes from 1 to 2 to 4, which makes the first point invalid and the
        // second (30, 40).
        int at = 1;
        for (gePoint2& q : p) {
            if (at < w.size() && w[at] == QLatin1String("unset")) {
                q.SetInvalid();
                at += 1;
            } else {
                if (!Numbers(w, at, 2, v, error))
                    return false;
                q = gePoint2(v[0], v[1]);
                at += 2;
            }
        }
        const vcViewMapping::PanResult r = map.PanBy(p[0], p[1]);
        m_view.MappingChanged();
        out = State(m_view);
        out.insert(QStringLiteral("moved"), r.moved);
        // Null stands for a pan that gave no scroll amount.
        out.insert(QStringLiteral("scroll"), r.scroll ? QJsonValue(Pair(r.scroll->x(), r.scroll->y())) : QJsonValue());
    } else if (cmd == QLatin1String("scroll")) {
        if (w.size() < 3 || (w[1] != QLatin1String("h") && w[1] != QLatin1String("v"))) {
            error = QStringLiteral("usage: scroll h|v CODE [POS]");
            return false;
        }
        // Script words and the mapping's codes; "end" is accepted here too.
        static const struct
        {
            const char* name;
            int code;
        } kCodes[] = {{"line-up", vcViewMapping::kLineUp},     {"line-down", vcViewMapping::kLineDown},
                      {"page-up", vcViewMapping::kPageUp},     {"page-down", vcViewMapping::kPageDown},
                      {"thumb", vcViewMapping::kThumbPosition}, {"end", vcViewMapping::kEndScroll}};
        // -1 means that no name matched, so the codes in the table have to be zero or above.
        int code = -1;
        for (const auto& c : kCodes)
            if (w[2] == QLatin1String(c.name))
                code = c.code;
        if (code < 0) {
            error = QStringLiteral("unknown scroll code \"%1\"").arg(w[2]);
            return false;
        }
        double pos = 0.0;
        // Only thumb reads a position and fails without one. The other codes pass 0 and ignore a
        // further word.
        if (code == vcViewMapping::kThumbPosition && !Numbers(w, 3, 1, &pos, error))
            return false;
        map.Scroll(w[1] == QLatin1String("h"), code, Whole(pos));
        m_view.MappingChanged();
        out = State(m_view);
    } else if (cmd == QLatin1String("w2s")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        // These stay doubles until the view converts them, so the limit can be wider than that of
        // Whole; 5e13 is treated as 1e12.
        const QPoint p = m_view.WorldToScreen(gePoint2(std::clamp(v[0], -1e12, 1e12), std::clamp(v[1], -1e12, 1e12)));
        out.insert(QStringLiteral("pixel"), Pair(p.x(), p.y()));
    } else if (cmd == QLatin1String("s2w")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        // Pixels are whole, so 10.9 asks for pixel 10.
        const gePoint2 p = m_view.ScreenToWorld(QPoint(Whole(v[0]), Whole(v[1])));
        out.insert(QStringLiteral("world"), Pair(p.x, p.y));
    } else if (cmd == QLatin1String("bars")) {
        out.insert(QStringLiteral("h"), Pair(map.GetHorizontalBar().position, map.GetHorizontalBar().page));
        out.insert(QStringLiteral("v"), Pair(map.GetVerticalBar().position, map.GetVerticalBar().page));
    } else if (cmd == QLatin1String("ruler")) {
        if (w.size() < 2 || (w[1] != QLatin1String("h") && w[1] != QLatin1String("v"))) {
            error = QStringLiteral("usage: ruler h|v");
            return false;
        }
        const bool h = w[1] == QLatin1String("h");
        // The ruler is as long as the client area in its direction, so its ticks follow the last
        // size step.
        const vcRulerInfo info = h ? map.GetHorizontalRulerInfo(map.GetClientWidth())
                                   : map.GetVerticalRulerInfo(map.GetClientHeight());
        const vcRulerTicks ticks(info);
        out.insert(QStringLiteral("major"), ticks.GetMajorStep());
        out.insert(QStringLiteral("minor"), ticks.GetMinorStep());
        out.insert(QStringLiteral("labelStep"), ticks.GetLabelStep());
        out.insert(QStringLiteral("format"), QString::fromLatin1(ticks.GetFormat()));
        // Only labelled ticks are listed, each with its pixel rounded down: 12.7 gives 12 and -0.5
        // gives -1, where a plain conversion would give 0.
        QJsonArray labels;
        for (const vcRulerTicks::Tick& t : ticks.GetTicks())
            if (t.labelled)
                labels.append(QJsonArray{t.label, int(std::floor(t.pos))});
        out.insert(QStringLiteral("labels"), labels);
    } else if (cmd == QLatin1String("band")) {
        if (!Numbers(w, 1, 4, v, error))
            return false;
        vcRubberBand band(true, vcSelectTool::kMarqueeColour);
        const gePoint2 a(v[0], v[1]);
        const gePoint2 c(v[2], v[3]);
        // The band takes each point both in pixels and in world units, so its result depends on
        // the current scale and origin.
        band.Start(m_view.WorldToScreen(a), a);
        // Words 1 to 4 are the coordinates, so the flags are looked for from word 5.
        band.Update(m_view.WorldToScreen(c), c, HasWord(w, "centred", 5), HasWord(w, "square", 5));
        geBox2 box;
        band.GetBox(box);
        out.insert(QStringLiteral("box"), BoxArray(box));
        out.insert(QStringLiteral("reversed"), band.IsReversed());
    } else if (cmd == QLatin1String("nudge")) {
        static const struct
        {
            const char* name;
            unsigned key;
        } kKeys[] = {{"left", kVkLeft}, {"up", kVkUp}, {"right", kVkRight}, {"down", kVkDown}};
        // 0 stands for no direction found, either missing or misspelt.
        unsigned key = 0;
        for (const auto& k : kKeys)
            if (w.size() > 1 && w[1] == QLatin1String(k.name))
                key = k.key;
        if (!key) {
            error = QStringLiteral("usage: nudge left|up|right|down [shift] [ctrl]");
            return false;
        }
        const geVector2 n = vcCadTool::GetNudgeVector(key, &m_view, HasWord(w, "shift", 2), HasWord(w, "ctrl", 2));
        out.insert(QStringLiteral("v"), Pair(n.x, n.y));
    } else if (cmd == QLatin1String("guide")) {
        if (!Numbers(w, 1, 3, v, error))
            return false;
        auto* guide = m_doc.GetGuideManager()->AddGuide(new vcGuideLine(v[0], v[1], v[2]));
        // Kind and angle are asked of the guide that the manager hands back, not repeated from the
        // script.
        out.insert(QStringLiteral("kind"), guide->GetKind());
        out.insert(QStringLiteral("angle"), guide->GetAngle());
    } else if (cmd == QLatin1String("guides")) {
        if (w.size() < 2 || (w[1] != QLatin1String("on") && w[1] != QLatin1String("off"))) {
            error = QStringLiteral("usage: guides on|off");
            return false;
        }
        m_doc.GetGuideManager()->SetShown(w[1] == QLatin1String("on"));
        out.insert(QStringLiteral("shown"), m_doc.GetGuideManager()->IsShown());
    } else if (cmd == QLatin1String("grid")) {
        if (!Numbers(w, 1, 1, v, error) || w.size() < 3 ||
            (w[2] != QLatin1String("snap") && w[2] != QLatin1String("nosnap"))) {
            // Numbers has already set a message if the spacing was bad. An empty error therefore
            // means that the snap word is missing or wrong, as in "grid 5". This relies on error
            // being empty when the step begins.
            if (error.isEmpty())
                error = QStringLiteral("usage: grid SPACING snap|nosnap [visible]");
            return false;
        }
        // The grid's settings are static, so they last for the following steps until another step
        // changes them.
        vcSnapGrid::SetSpacing(v[0]);
        vcSnapGrid::SetSnapOn(w[2] == QLatin1String("snap"));
        // Leaving out "visible" hides the grid; it does not keep the earlier choice.
        vcSnapGrid::SetVisible(HasWord(w, "visible", 3));
        out.insert(QStringLiteral("active"), vcSnapGrid::IsGridSnapActive());
    } else if (cmd == QLatin1String("setting")) {
        if (w.size() < 3) {
            error = QStringLiteral("usage: setting NAME VALUE");
            return false;
        }
        vcSnapManager& m = vcSnapManager::Instance();
        bool ok = false;
        const double value = w[2].toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("\"%1\" is not a number").arg(w[2]);
            return false;
        }
        // Built anew for each step since the rows point into the manager's members. In each row
        // exactly one of flag and number is set, and the assignment below depends on that.
        const struct
        {
            const char* name;
            bool* flag;
            double* number;
        } kSettings[] = {{"vcSM_SnapGeometry", &m.snapGeometry, nullptr},
                         {"vcSM_SnapConstraints", &m.snapConstraints, nullptr},
                         {"vcSM_SnapVertHoriz", &m.vertHoriz, nullptr},
                         {"vcSM_SnapAngular", &m.angular, nullptr},
                         {"vcSM_ConstraintAngle", nullptr, &m.angleStep},
                         {"vcSM_ConstraintAngleTol", nullptr, &m.angleTolerance},
                         {"vcSM_DispCursorText", &m.cursorText, nullptr},
                         {"vcSM_Disp0_90_Angles", &m.angles0to90, nullptr},
                         {"vcSM_SnapLengths", &m.roundLengths, nullptr},
                         {"vcSM_SnapGuideDragging", &m.roundGuideDrags, nullptr},
                         {"vcGSM_SnapObjCentres", &m.geometry.centres, nullptr},
                         {"vcGSM_SnapEnds", &m.geometry.ends, nullptr},
                         {"vcGSM_SnapMidPoints", &m.geometry.midPoints, nullptr},
                         {"vcGSM_SnapArcCentres", &m.geometry.arcCentres, nullptr}};
        // The grid's and the guides' registry values too.
        if (w[1] == QLatin1String("vcSnapGridVisible")) {
            vcSnapGrid::SetVisible(value != 0.0);
        } else if (w[1] == QLatin1String("vcSnapGridDoSnap")) {
            vcSnapGrid::SetSnapOn(value != 0.0);
        } else if (w[1] == QLatin1String("vcSnapGridSpacingMM") || w[1] == QLatin1String("vcSnapGridSpacingInches")) {
            // Both names end in the same call, and the value is passed on without conversion.
            vcSnapGrid::SetSpacing(value);
        } else if (w[1] == QLatin1String("vcGLM_GuidesVisible")) {
            m_doc.GetGuideManager()->SetShown(value != 0.0);
        }
        // The names handled above have no row in the table, so they are marked as found here.
        bool found = w[1].startsWith(QLatin1String("vcSnapGrid")) || w[1] == QLatin1String("vcGLM_GuidesVisible");
        for (const auto& s : kSettings) {
            if (w[1] != QLatin1String(s.name))
                continue;
            found = true;
            // Any value but 0 switches a flag on, so 0.5 counts as true.
            if (s.flag)
                *s.flag = value != 0.0;
            else
                *s.number = value;
        }
        if (!found) {
            error = QStringLiteral("unknown setting \"%1\"").arg(w[1]);
            return false;
        }
        out.insert(QStringLiteral("setting"), w[1]);
        out.insert(QStringLiteral("value"), value);
    } else if (cmd == QLatin1String("contours")) {
        if (w.size() < 2) {
            error = QStringLiteral("usage: contours FIXTURE");
            return false;
        }
        vdContourFixture::ContourList contours;
        // A fixture that can't be read becomes an ordinary step error with the file name in front,
        // so no exception leaves the step.
        try {
            contours = vdContourFixture::ReadFile(w[1]);
        } catch (const vdContourFixtureError& e) {
            error = QStringLiteral("%1: %2").arg(w[1], QString::fromStdString(e.what()));
            return false;
        }
        vcCadLayer* layer = m_doc.GetLayerManager()->GetActiveLayer();
        for (auto& c : contours)
            layer->AddObject(new vcCadContour(c.release()), true);
        // Counts the whole layer, so a second contours step reports its own objects plus those
        // added before.
        out.insert(QStringLiteral("objects"), layer->GetObjects().GetCount());
    } else if (cmd == QLatin1String("snap")) {
        if (!Numbers(w, 1, 3, v, error))
            return false;
        gePoint2 ref;
        bool hasRef = false;
        if (!KeyPoint(w, "ref", ref, hasRef, error))
            return false;
        gePoint2 snapped;
        // Without "ref" the manager gets a null pointer, which differs from a reference at the
        // origin.
        const int code = vcSnapManager::Instance().SnapPoint(gePoint2(v[0], v[1]), snapped, v[2], nullptr,
                                                             hasRef ? &ref : nullptr);
        out.insert(QStringLiteral("code"), code);
        out.insert(QStringLiteral("point"), Pair(snapped.x, snapped.y));
    } else if (cmd == QLatin1String("toolsnap")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        gePoint2 ref;
        gePoint2 start;
        bool hasRef = false;
        bool hasStart = false;
        // ref is read first, so its message is the one reported when both pairs are bad.
        if (!KeyPoint(w, "ref", ref, hasRef, error) || !KeyPoint(w, "start", start, hasStart, error))
            return false;
        // A step without "start" replaces the point too, so a start from an earlier toolsnap
        // doesn't carry over.
        m_tool->start = hasStart ? start : gePoint2();
        m_host.modifiers = HasWord(w, "shift", 3) ? Qt::ShiftModifier : 0;
        // Preset to the asked point, so that this is what gets printed if the tool leaves the
        // output alone.
        gePoint2 snapped(v[0], v[1]);
        int cursor = 0;
        const bool ok = m_tool->SnapPoint(&m_view, gePoint2(v[0], v[1]), snapped, &cursor, hasRef ? &ref : nullptr);
        m_host.modifiers = 0;
        out.insert(QStringLiteral("snapped"), ok);
        out.insert(QStringLiteral("cursor"), cursor);
        out.insert(QStringLiteral("point"), Pair(snapped.x, snapped.y));
    } else if (cmd == QLatin1String("round")) {
        if (!Numbers(w, 1, 2, v, error))
            return false;
        out.insert(QStringLiteral("value"), vcSnapManager::RoundLength(v[0], v[1]));
    } else if (cmd == QLatin1String("griddraw")) {
        int k = 0;
        int crosses = 0;
        // The draw call is used for the two numbers that it reports through its pointers.
        vcSnapGrid::Draw(&m_view, &k, &crosses);
        out.insert(QStringLiteral("k"), k);
        out.insert(QStringLiteral("crosses"), crosses);
    } else if (cmd == QLatin1String("drag")) {
        if (!Numbers(w, 1, 9, v, error))
            return false;
        // The kind is read as a double like the rest and cut to a whole number.
        const int kind = Whole(v[0]);
        // The script names HX HY before CX CY, while both calls below take c first and then h.
        const gePoint2 h(v[1], v[2]);
        const gePoint2 c(v[3], v[4]);
        const geBox2 box(gePoint2(v[5], v[6]), gePoint2(v[7], v[8]));
        // Nine numbers fill words 1 to 9, so the flags start at word 10.
        const bool shift = HasWord(w, "shift", 10);
        const bool alt = HasWord(w, "alt", 10);
        // The selection tool's move snaps the cursor or one of five box points (Shift suspends it).
        auto* select = static_cast<vcSelectTool*>(m_doc.GetToolManager()->FindTool(QStringLiteral("vcSelectTool")));
        // SnapMove learns of Shift through the host, whereas vcDrag::Matrix gets it as an argument
        // further down; both have to agree.
        m_host.modifiers = shift ? Qt::ShiftModifier : 0;
        geVector2 offset;
        // The kind is tested first, so SnapMove runs for kinds 2 and 16 only. For other kinds, or
        // when nothing snaps, the matrix call gets a null offset.
        const bool snapped = (kind == 2 || kind == 16) && select->SnapMove(&m_view, c, h, box, offset);
        m_host.modifiers = 0;
        const vcDrag::Result r = vcDrag::Matrix(kind, c, h, box, shift, alt, snapped ? &offset : nullptr);
        const geMatrix3& m = r.matrix;
        // The first two rows, row by row.
        out.insert(QStringLiteral("matrix"), QJsonArray{m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z});
        out.insert(QStringLiteral("undo"), r.undoText);
    } else {
        error = QStringLiteral("unknown step \"%1\"").arg(cmd);
        return false;
    }
    return true;
}

int RunView2d(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_view2d);
    // The grid and the snap manager keep process-wide state, so each run starts from their
    // defaults. Both resets come before the Script object, whose constructor then ties the manager
    // to its own document.
    vcSnapGrid::ResetStatics();
    vcSnapManager::Instance().ResetDefaults();
    Script script;
    QString error;
    const bool ok = kfxForEachScriptLine(
        args[0],
        [&script](const QStringList& words, QString& problem) {
            // A fresh object for each step, so no field of an earlier line can turn up again.
            QJsonObject out;
            if (!script.Step(words, out, problem))
                return false;
            // The compact form has no line breaks, which keeps each object on one line; the
            // newline is added below.
            const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fputc('\n', stdout);
            return true;
        },
        error);
    // Flushed before the result is looked at, so the output of the finished steps is written out
    // even when a later step failed.
    std::fflush(stdout);
    if (!ok)
        return kfxFail(error);
    return 0;
}

} // namespace
