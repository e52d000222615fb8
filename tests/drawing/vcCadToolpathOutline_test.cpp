// Toolpath outlines: the picture in its frame, hits on opaque pixels only, moves that carry their toolpaths, the
// picture turned and mirrored with the outline, and the archive with its BMP bytes.

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/drawing/vcRecordingView.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// 4 x 2 pixels: the left column transparent green, the rest red, the top right pixel blue.
QImage* Picture()
{
    // RGB32 pixels carry no usable alpha, so the green that counts as transparent is an ordinary
    // colour. Image rows count down from the top, while y in the drawing goes up.
    auto* image = new QImage(4, 2, QImage::Format_RGB32);
    image->fill(qRgb(255, 0, 0));
    image->setPixel(0, 0, qRgb(0, 255, 0));
    image->setPixel(0, 1, qRgb(0, 255, 0));
    image->setPixel(3, 0, qRgb(0, 0, 255));
    return image;
}

// Frames the 4 x 2 picture as 40 x 20 units from the origin, so one pixel covers 10 x 10 units and
// a point at x lies in pixel column x / 10. The tests below pick their points by this scale.
std::unique_ptr<vcCadToolpathOutline> Outline()
{
    // The unit setting is shared by the whole process, so it is set before the outline is built
    // and does not depend on an earlier test.
    utSetInMM(true);
    auto o = std::make_unique<vcCadToolpathOutline>();
    EXPECT_TRUE(o->SetImage(Picture(), gePoint2(0, 0), 40.0, 20.0, true));
    return o;
}

TEST(ToolpathOutline, SetImageRefusesBadInputAndFramesThePicture)
{
    vcCadToolpathOutline o;
    EXPECT_FALSE(o.SetImage(nullptr, gePoint2(0, 0), 1, 1, true));
    EXPECT_FALSE(o.SetImage(Picture(), gePoint2(0, 0), 0, 1, true));
    EXPECT_FALSE(o.SetImage(Picture(), gePoint2(0, 0), 1, -1, true));
    // The refused calls must leave the outline without a picture, not with a half-set one.
    EXPECT_EQ(o.GetImage(), nullptr);
    auto outline = Outline();
    ASSERT_TRUE(outline->GetFrame());
    const geBox2 box = outline->GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.MaxX(), 40.0);
    EXPECT_DOUBLE_EQ(box.MaxY(), 20.0);
    // No id has been added, so index 3 is past the end and must give an empty UUID.
    EXPECT_EQ(outline->GetToolpathId(3), UUID{});
    EXPECT_TRUE(outline->CanTransform(vcCadObject::kTransformMove));
    // Only a move is offered for this object, although Transform itself also handles turning and
    // mirroring matrices, as a later test shows.
    EXPECT_FALSE(outline->CanTransform(vcCadObject::kTransformRotate));
    EXPECT_FALSE(outline->CanTransform(vcCadObject::kTransformStretch));
}

TEST(ToolpathOutline, OnlyOpaquePixelsHit)
{
    auto o = Outline();
    vcRecordingView view;
    // x = 5 falls in column 0, which is green in both rows, so the result does not depend on the
    // row.
    vCursorHitQuery transparent(&view, gePoint2(5, 5), 0.1, 3);
    EXPECT_FALSE(o->HitTest(&transparent));
    // x = 25 falls in column 2, which is red in both rows.
    vCursorHitQuery opaque(&view, gePoint2(25, 5), 0.1, 3);
    EXPECT_TRUE(o->HitTest(&opaque));
    vCursorHitQuery outside(&view, gePoint2(45, 5), 0.1, 3);
    EXPECT_FALSE(o->HitTest(&outside));
}

TEST(ToolpathOutline, TransformsTurnOrMirrorThePictureAndCarryTheToolpaths)
{
    auto turned = Outline();
    turned->Transform(RotationMatrix2D(gePoint2(0, 0), 90.0));
    EXPECT_EQ(turned->GetImage()->width(), 2);
    EXPECT_EQ(turned->GetImage()->height(), 4);

    auto mirrored = Outline();
    geMatrix3 mirror = RotationMatrix2D(gePoint2(0, 0), 0.0);
    // A turn by 0 degrees gives the identity; with -1 here x becomes -x and y stays, a mirroring
    // about the y axis.
    mirror[0].x = -1.0;
    mirrored->Transform(mirror);
    EXPECT_EQ(mirrored->GetImage()->pixel(0, 0), qRgb(0, 0, 255)); // the blue pixel moved left

    auto half = Outline();
    half->Transform(RotationMatrix2D(gePoint2(0, 0), 180.0));
    EXPECT_EQ(half->GetImage()->width(), 4);
    // The blue pixel goes from (3, 0) to (4 - 1 - 3, 2 - 1 - 0) = (0, 1).
    EXPECT_EQ(half->GetImage()->pixel(0, 1), qRgb(0, 0, 255)); // mirrored and flipped

    // A move of the outline moves the toolpath it stands for.
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto* t = new mcToolpath(QStringLiteral("T"), new mcEndMillTool(data, 0.0, false), mcToolpathPosData(), nullptr);
    // Each writer returns the bytes it wrote at offset o, so o must grow after each record for the
    // next one to follow it; the final o is the length of the stream.
    mcBuiltMoveStream built = mcMoveStreamBuild([](uint8_t* b, int o) {
        o += WritePointRecord(MT_START, mcMovePoint(0, 0, 20), b, o);
        o += WriteMoveRecord(MT_FEED, mcMovePoint(0, 0, -1), mcMovePoint(10, 0, -1), b, o);
        o += WritePointRecord(MT_END, mcMovePoint(0, 0, 20), b, o);
        return o;
    });
    // release() gives up the smart pointer's hold on the buffer, so that it is not freed a second
    // time when built goes out of scope.
    t->SetMoves(built.data.release(), built.size);
    const UUID id = t->GetUUID();
    mcGetToolpathManager().AddToolpath(t);
    auto moved = Outline();
    // The outline stores just the id, so the toolpath must be in the manager when Transform looks
    // it up.
    moved->AddToolpathId(id);
    geMatrix3 shift = RotationMatrix2D(gePoint2(0, 0), 0.0);
    // The z of row 0 is the x translation. The feed starts at x = 0, so the smallest x becomes 0 +
    // 5 = 5.
    shift[0].z = 5.0;
    moved->Transform(shift);
    EXPECT_NEAR(mcGetToolpathManager().FindToolpath(id)->GetXYExtents().MinX(), 5.0, 1e-6);
}

TEST(ToolpathOutline, ArchivesKeepThePictureAsBmpAndRefuseLaterVersions)
{
    auto o = Outline();
    UUID id{};
    id.Data1 = 7;
    o->AddToolpathId(id);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(o.get());
        ar.Close();
    }
    {
        fwMemFile in(file.Data());
        fwArchive ar(&in, fwArchive::load);
        std::unique_ptr<vcCadToolpathOutline> back(ar.ReadObjectOf<vcCadToolpathOutline>());
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->GetImage());
        EXPECT_EQ(back->GetImage()->size(), QSize(4, 2));
        // BMP files usually hold their rows from the bottom up; a picture read upside down would
        // have blue at (3, 1) instead.
        EXPECT_EQ(back->GetImage()->pixel(3, 0), qRgb(0, 0, 255));
        EXPECT_EQ(back->GetToolpathIdCount(), 1);
        EXPECT_EQ(back->GetToolpathId(0).Data1, 7u);
        EXPECT_TRUE(back->IsPictureOnly());
    }
    vcCadToolpathOutline empty;
    fwMemFile bad;
    {
        fwArchive ar(&bad, fwArchive::store);
        // The qualified call writes just the base record, so the version word appended next stands
        // where the outline's own part begins.
        empty.vcCadObjectGroup::Serialize(ar);
        ar << int32_t(3);
        ar.Close();
    }
    fwMemFile in(bad.Data());
    fwArchive ar(&in, fwArchive::load);
    vcCadToolpathOutline read;
    try {
        // Serialize is called directly because no object header was written in front of the
        // record.
        read.Serialize(ar);
        FAIL() << "version 3 was read";
    } catch (const fwException& e) {
        EXPECT_STREQ(e.what(), "vcCadToolpathOutline::Serialize - wrong version");
    }
    std::unique_ptr<vcCadToolpathOutline> copy(o->CopyOutline());
    ASSERT_TRUE(copy);
    // The copy keeps the picture but not the id that o holds, so it stands for no toolpath.
    EXPECT_EQ(copy->GetToolpathIdCount(), 0);
    EXPECT_EQ(copy->GetImage()->pixel(3, 0), qRgb(0, 0, 255));
}

} // namespace
