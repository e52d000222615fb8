// Toolpath previews: drawn only while their toolpath is shown, arrows every 60 pixels, start and tab markers,
// the solid band and its limits, hit tests, and the archive forms.

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/drawing/vcRecordingView.h"
#include "tests/support/kfxToolRun.h"
#include "util/utUnits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// AppendPoint sets the start from which LineTo draws, giving one open contour along the x axis
// from the origin to (length, 0). The callers pass the group on to a preview.
vdContourGroup* Line(double length)
{
    auto* g = new vdContourGroup(true);
    auto* c = new vdContour(0, 0.001);
    c->AppendPoint(0, 0);
    c->LineTo(length, 0);
    g->AddTail(c);
    return g;
}

// A toolpath in the manager for the preview to show.
UUID ShownToolpath(bool visible)
{
    // Each call registers a new toolpath under its own id, so previews in one test do not share
    // visibility. The unit is set first because the tool is given in millimetres.
    utSetInMM(true);
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto* t = new mcToolpath(QStringLiteral("T"), new mcEndMillTool(data, 0.0, false), mcToolpathPosData(), nullptr);
    t->SetVisible(visible);
    const UUID id = t->GetUUID();
    mcGetToolpathManager().AddToolpath(t);
    return id;
}

// The view logs each drawing call as text that begins with its kind, so a prefix is enough to
// count one kind; each match adds 1 to n.
int Count(const vcRecordingView& v, const char* prefix)
{
    int n = 0;
    for (const QString& c : v.calls)
        n += c.startsWith(QLatin1String(prefix));
    return n;
}

TEST(ToolpathPreview, DrawsOnlyWhileItsToolpathIsShownWithArrowsEverySixtyPixels)
{
    // The solid switch is static and shared by all previews, so it is turned off here in case
    // another test left it on.
    vcCadToolpathPreview::SetShowSolid(false);
    // At 10 pixels per unit, 5 units make 50 pixels, too short for an arrow, while 13 units make
    // 130 pixels with arrows at 60 and 120.
    for (const auto& [length, arrows] : {std::pair{5.0, 0}, std::pair{13.0, 2}}) {
        vcCadToolpathPreview p(ShownToolpath(true), Line(length), vcCadToolpathPreview::kConstantWidth, 0.0, true,
                               true);
        vcRecordingView view;
        view.SetScale(10.0);
        p.Draw(&view, nullptr, nullptr);
        // The path itself is one polyline and each arrow adds another.
        EXPECT_EQ(Count(view, "polyline"), 1 + arrows) << length;
        EXPECT_EQ(Count(view, "handle"), 1) << length; // the start marker
    }
    vcCadToolpathPreview hidden(ShownToolpath(false), Line(13.0), 0, 0.0, true, true);
    // This id belongs to no toolpath in the manager, which must count the same as a hidden
    // toolpath.
    vcCadToolpathPreview missing(UUID{}, Line(13.0), 0, 0.0, true, true);
    for (vcCadToolpathPreview* p : {&hidden, &missing}) {
        vcRecordingView view;
        view.SetScale(10.0);
        p->Draw(&view, nullptr, nullptr);
        EXPECT_TRUE(view.calls.isEmpty());
        // With this bit the start of a shown preview at (0, 0) would be hit, so the refusal comes
        // from the toolpath and not from the query.
        vCursorHitQuery q(&view, gePoint2(0, 0), 1.0, 0x10);
        EXPECT_FALSE(p->HitTest(&q));
    }
    EXPECT_FALSE(hidden.CanTransform(1));
}

TEST(ToolpathPreview, TabMarkersOpenForwardAtATabsStartAndBackwardAtItsEnd)
{
    vcCadToolpathPreview::SetShowSolid(false);
    // The pointer is kept so that the tab can be made on the contour before the preview receives
    // the paths.
    auto* paths = Line(20.0);
    // A tab 4 long about x = 10 runs from 8 to 12.
    ASSERT_TRUE(paths->GetHead()->CreateTab(gePoint2(10, 0), 4.0, 1.0, false, 1.0));
    vcCadToolpathPreview p(ShownToolpath(true), paths, vcCadToolpathPreview::kLinesOnly, 2.0, true, false);
    ASSERT_TRUE(p.HasTabs());
    vcRecordingView view;
    view.SetScale(10.0);
    p.Draw(&view, nullptr, nullptr);
    QStringList markers;
    bool tabPen = false;
    // The log holds pen changes and shapes in drawing order, so the flag follows the latest pen,
    // and a polyline counts as a marker only while the tab colour is set. The path and its arrows
    // drop out this way.
    for (const QString& c : view.calls) {
        if (c.startsWith(QLatin1String("pen ")))
            tabPen = c.startsWith(QLatin1String("pen 96C896"));
        else if (tabPen && c.startsWith(QLatin1String("polyline")))
            markers << c;
    }
    // The checks below index both markers, so a wrong count has to end the test here.
    ASSERT_EQ(markers.size(), 2);
    // Seven points each; the middle one lies a radius (1) ahead of the tab's start, behind its end.
    EXPECT_EQ(markers[0].split(u' ').size(), 2 + 7);
    // Two leading words and three points come before index 5, so it is the fourth of seven points.
    // With diameter 2 the radius is 1, giving 8 + 1 = 9 here and 12 - 1 = 11 for the end.
    EXPECT_EQ(markers[0].split(u' ')[5], QStringLiteral("9,0"));
    EXPECT_EQ(markers[1].split(u' ')[5], QStringLiteral("11,0"));
}

TEST(ToolpathPreview, HitTestsNeedTheirQueryBit)
{
    vcCadToolpathPreview p(ShownToolpath(true), Line(10.0), 0, 0.0, true, true);
    vcRecordingView view;
    // Even directly on the start point, the ordinary node and span bits find nothing; a preview
    // answers only when 0x10 is set.
    vCursorHitQuery plain(&view, gePoint2(0, 0), 0.5, vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    EXPECT_FALSE(p.HitTest(&plain));
    // This point is near the start and also on the line. Kind 1 shows that the start wins over the
    // span.
    vCursorHitQuery start(&view, gePoint2(0.1, 0), 0.5, 0x10);
    ASSERT_TRUE(p.HitTest(&start));
    EXPECT_EQ(start.result->m_kind, 1);
    // 5 units from either end and 0.2 off the line, within the tolerance of 0.5, so just the span
    // can answer.
    vCursorHitQuery span(&view, gePoint2(5, 0.2), 0.5, 0x10);
    ASSERT_TRUE(p.HitTest(&span));
    EXPECT_EQ(span.result->m_kind, 2);
}

TEST(ToolpathPreview, AVersionOneArchiveKeepsTheLaterFieldsAtTheirDefaultsAndLaterVersionsAreRefused)
{
    // Both flags are false here while a new preview has them true, so a value that was not stored
    // would show after loading.
    vcCadToolpathPreview p(ShownToolpath(true), Line(10.0), vcCadToolpathPreview::kDrilling, 3.0, false, false);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&p);
        ar.Close();
    }
    {
        fwMemFile in(file.Data());
        fwArchive ar(&in, fwArchive::load);
        std::unique_ptr<vcCadToolpathPreview> back(ar.ReadObjectOf<vcCadToolpathPreview>());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetStyle(), vcCadToolpathPreview::kDrilling);
        EXPECT_DOUBLE_EQ(back->GetToolDiameter(), 3.0);
        EXPECT_FALSE(back->IsDiameterInMM());
        EXPECT_FALSE(back->HasStartMarkers());
        ASSERT_TRUE(back->GetPaths());
        EXPECT_EQ(back->GetPaths()->Count(), 1);
    }
    // The version word follows the base record: find it by writing a preview without paths and patching it.
    vcCadToolpathPreview empty;
    fwMemFile base;
    {
        fwArchive ar(&base, fwArchive::store);
        empty.vcCadObject::Serialize(ar);
        ar.Close();
    }
    // The length of the base record alone, and so the offset at which the version word begins in
    // the files written below.
    const size_t at = base.Data().size();
    for (const auto& [version, ok] : {std::pair{1, true}, std::pair{5, false}}) {
        fwMemFile f;
        {
            fwArchive ar(&f, fwArchive::store);
            empty.vcCadObject::Serialize(ar);
            // A version 1 record holds just the version, the toolpath id and the paths; style,
            // diameter and flags are missing from it.
            ar << int32_t(version) << empty.GetToolpathId();
            // A null object still takes its place in the archive, so the reader finds an entry
            // where it expects the paths.
            ar.WriteObject(nullptr);
            ar.Close();
        }
        ASSERT_GT(f.Data().size(), at);
        fwMemFile in(f.Data());
        fwArchive ar(&in, fwArchive::load);
        vcCadToolpathPreview read;
        if (ok) {
            read.Serialize(ar);
            // The fields that version 1 lacks must end up at these values without reading past the
            // end of the record.
            EXPECT_DOUBLE_EQ(read.GetToolDiameter(), 0.0);
            EXPECT_TRUE(read.IsDiameterInMM());
            EXPECT_TRUE(read.HasStartMarkers());
            EXPECT_FALSE(read.HasTabs());
            EXPECT_EQ(read.GetStyle(), 0);
        } else {
            try {
                read.Serialize(ar);
                FAIL() << "version 5 was read";
            } catch (const fwException& e) {
                EXPECT_STREQ(e.what(), "vcCadToolpathPreview::Serialize - wrong version");
            }
        }
    }
}

// Writes the fixture to a file, runs the tool's preview-draw command on it and returns the printed
// drawing calls, one JSON object for each. Repeated calls with the same directory overwrite the
// same file.
QJsonArray PreviewDraw(const QTemporaryDir& dir, const QByteArray& fixture, const QStringList& options)
{
    const QString path = dir.filePath(QStringLiteral("paths.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(fixture);
    // Closing flushes the text, which must be on disk before the tool opens the file.
    f.close();
    const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("preview-draw"), path} + options);
    // Output that is not a JSON array would come back as an empty array, so the status check is
    // what tells a failed run from a preview that draws nothing.
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).array();
}

TEST(KfxPreviewDraw, TabMarkersSolidBandsAndTheirLimits)
{
    QTemporaryDir dir;
    // A tab in the middle of a line: a forward half circle at its start, a backward one at its end.
    const QByteArray tab = "contour open tol=0.001\n p 0 0 0\n l 10 0 0\nend\n";
    QJsonArray calls = PreviewDraw(
        dir, tab, {QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--diameter"), QStringLiteral("2")});
    EXPECT_EQ(calls.size(), 3); // the line, the start marker and one arrow; no tabs in the path
    // The solid band: pixel radius int(1 x 10 + 0.5) - 1 = 9; at least 1; none above 2000.
    calls = PreviewDraw(dir, tab,
                        {QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--diameter"),
                         QStringLiteral("2"), QStringLiteral("--solid")});
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].toObject().value(QLatin1String("radius")).toInt(), 9);
    EXPECT_EQ(calls[1].toObject().value(QLatin1String("kind")).toString(), QStringLiteral("polygon"));
    EXPECT_EQ(calls[0].toObject().value(QLatin1String("colour")).toArray(), (QJsonArray{200, 200, 255}));
    // The radius works out as int(1 x 0.1 + 0.5) - 1 = -1 and is raised to the least value, 1.
    calls = PreviewDraw(dir, tab,
                        {QStringLiteral("--scale"), QStringLiteral("0.1"), QStringLiteral("--diameter"),
                         QStringLiteral("2"), QStringLiteral("--solid")});
    EXPECT_EQ(calls[0].toObject().value(QLatin1String("radius")).toInt(), 1);
    // Radius 250 at scale 10 gives int(2500 + 0.5) - 1 = 2499, above the limit of 2000, so plain
    // lines are drawn although solid was asked for.
    calls = PreviewDraw(dir, tab,
                        {QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--diameter"),
                         QStringLiteral("500"), QStringLiteral("--solid")});
    EXPECT_EQ(calls[0].toObject().value(QLatin1String("kind")).toString(), QStringLiteral("polyline"));
    // Drill points: a circle of half the hole's diameter.
    calls = PreviewDraw(dir, "contour open tol=0.001\n p 5 5 4\nend\n",
                        {QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--style"),
                         QStringLiteral("2"), QStringLiteral("--solid")});
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].toObject().value(QLatin1String("radius")).toInt(), 20);
    EXPECT_TRUE(
        PreviewDraw(dir, tab, {QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--hidden")}).isEmpty());
}

} // namespace
