/*
 * Exercises vcCadObjectGroup and vcCadMarker through their public calls. The group tests build
 * small trees of box contours, sometimes nested, and check whether a call on the outer group
 * reaches the children and how their answers are combined. Drawing is checked through the text
 * calls that vcRecordingView collects. Archiving is checked by a round trip in memory, then by
 * overwriting the version word in the stored bytes and expecting the read to throw. Children are
 * made with new and handed to a group, and the tests never delete them themselves.
 */
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwException.h"
#include "tests/drawing/vcRecordingView.h"
#include "tests/support/kfxArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Draws the rectangle from (x0, y0) through the other three corners and back to the start, so the
// contour ends where it began. The new vdContour is handed to the returned vcCadContour and is not
// deleted here.
vcCadContour* Box(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return new vcCadContour(c);
}

// Every pixel holds index 0, so the image is plain black. It serves as a group member that is not
// a contour.
vcCadBitmap* SmallBitmap()
{
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    return new vcCadBitmap(new vcCadBitmapImage(image), gePoint2(20, 20), 2, 2, QString());
}

TEST(GroupTest, HitOnNestedGroupReportsTheOutermost)
{
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(Box(0, 0, 10, 10));
    vcCadObjectGroup outer;
    outer.AddObject(Box(20, 0, 30, 10));
    outer.AddObject(inner);
    // The point lies 0.01 above the bottom side of the box in the nested group, well within the
    // 0.1 given. The other box starts at x = 20, so only the nested one can answer.
    vCursorHitQuery query(nullptr, gePoint2(5, 0.01), 0.1, 3);
    ASSERT_TRUE(outer.HitTest(&query));
    // The contour hit is two levels down, yet the result must name the group on which HitTest was
    // called, not the inner group or the contour.
    EXPECT_EQ(query.result->m_object, &outer);
    EXPECT_EQ(query.result->m_kind, 2);
    // x = 15 is midway between the boxes, 5 units from the nearest side of either.
    vCursorHitQuery miss(nullptr, gePoint2(15, 5), 0.1, 3);
    EXPECT_FALSE(outer.HitTest(&miss));
    EXPECT_EQ(outer.GetBoundingBox().MaxX(), 30.0);
    // The contour is a child of the inner group only, so finding it from the outer one proves that
    // the search goes down into nested groups.
    EXPECT_EQ(outer.FindObject(inner->GetChildren()[0]->GetId()), inner->GetChildren()[0]);
}

TEST(GroupTest, FlagsForwardedAndAnsweredByAllChildren)
{
    vcCadObjectGroup empty;
    empty.SetStateFlag20(false);
    EXPECT_TRUE(empty.GetStateFlag20()); // an empty group answers true whatever its own flag
    EXPECT_TRUE(empty.GetStateFlag40());

    vcCadObjectGroup group;
    auto* a = Box(0, 0, 1, 1);
    auto* b = Box(2, 0, 3, 1);
    group.AddObject(a);
    group.AddObject(b);
    EXPECT_TRUE(group.GetStateFlag20());
    // One child with the flag clear is enough to turn the group's answer to false, although the
    // other child still has it set.
    b->SetStateFlag20(false);
    EXPECT_FALSE(group.GetStateFlag20());
    group.SetStateFlag40(true);
    EXPECT_TRUE(a->GetStateFlag40());
    EXPECT_TRUE(group.GetStateFlag40());
    // Setting the flag on the group writes it to the children, which undoes the change made to b
    // alone.
    group.SetStateFlag20(true);
    EXPECT_TRUE(b->GetStateFlag20());
    group.SetSheetIndex(3);
    EXPECT_EQ(a->GetSheetIndex(), 3);

    const UUID before = a->GetId();
    // A new identifier for the group must also give its children new ones.
    group.CreateNewId();
    EXPECT_NE(a->GetId(), before);
}

TEST(GroupTest, SnapOnlyForContoursAndTabsThroughGroups)
{
    vcCadObjectGroup mixed;
    mixed.AddObject(Box(0, 0, 10, 10));
    mixed.AddObject(SmallBitmap());
    EXPECT_FALSE(mixed.IsContoursOnly());
    // The point is exactly on a corner of the box, so only the bitmap beside it in the group can
    // be the reason for a null answer.
    EXPECT_EQ(mixed.FindSnapPoint(gePoint2(0, 0), 1.0, 1, 1, 1, 0), nullptr);

    vcCadObjectGroup contours;
    contours.AddObject(Box(0, 0, 10, 10));
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(Box(20, 0, 30, 10));
    contours.AddObject(inner);
    EXPECT_TRUE(contours.IsContoursOnly());
    // The point is about 0.22 from the corner (20, 0) of the nested box, within the 1.0 given, so
    // the snap must come from inside the inner group.
    const vdSnapPoint* snap = contours.FindSnapPoint(gePoint2(20.2, 0.1), 1.0, 1, 1, 1, 0);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->position.x, 20.0);
    // Two tabs are asked for and each of the two contours gets its own two, the nested one
    // included, which gives the 4 counted next.
    EXPECT_TRUE(contours.AddEvenlySpacedTabs(0.0, 2, 0, true));
    EXPECT_EQ(contours.CountTabs(), 4);
    // An empty group does not count as contours only, unlike the state flags, where an empty group
    // answers true.
    EXPECT_FALSE(vcCadObjectGroup().IsContoursOnly());
}

TEST(GroupTest, CloneCopiesChildrenWithNewIds)
{
    vcCadObjectGroup group;
    group.SetColour(7);
    auto* child = Box(0, 0, 1, 1);
    group.AddObject(child);
    group.AddObject(new vcCadMarker("m", gePoint2(1, 1), 5)); // a marker cannot be copied
    // A single child that cannot be copied makes the whole copy fail with null; no partial group
    // is returned.
    EXPECT_EQ(group.Clone(), nullptr);
    vcCadObjectGroup only;
    only.AddObject(Box(0, 0, 1, 1));
    std::unique_ptr<vcCadObject> copy(only.Clone());
    ASSERT_NE(copy, nullptr);
    auto* g = fwDynamicCast<vcCadObjectGroup>(copy.get());
    ASSERT_EQ(g->GetCount(), 1);
    EXPECT_NE(g->GetChildren()[0]->GetId(), only.GetChildren()[0]->GetId());
}

TEST(GroupTest, UngroupToOwnLayersAndRecursively)
{
    vcCadLayerManager layers;
    auto* target = new vcCadLayer(QStringLiteral("Target"));
    auto* other = new vcCadLayer(QStringLiteral("Other"));
    layers.AddLayer(target, -1);
    layers.AddLayer(other, -1);
    // Both layers start hidden so that the visibility checks below can only pass if Ungroup shows
    // the layers that receive objects.
    other->SetVisible(false);
    target->SetVisible(false);

    vcCadObjectGroup group;
    auto* onOther = Box(0, 0, 1, 1);
    onOther->SetLayerId(other->GetId());
    auto* gone = Box(2, 0, 3, 1);
    // This identifier is given to neither layer, so the object carrying it has no layer of its own
    // to return to.
    UUID missing{};
    missing.Data1 = 77;
    gone->SetLayerId(missing);
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(Box(4, 0, 5, 1));
    inner->AddObject(Box(6, 0, 7, 1));
    group.AddObject(onOther);
    group.AddObject(gone);
    group.AddObject(inner);

    vcCadObjectList result(false);
    // Only the target is passed, so the other layer has to be found by the identifier on the
    // object. The box with the unknown layer goes to the target and has its layer identifier
    // rewritten. The nested group is dissolved as well, so the result lists 1 + 1 + 2 = 4 objects.
    ASSERT_TRUE(group.Ungroup(target, true, true, &result));
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_TRUE(target->IsVisible());
    EXPECT_TRUE(other->IsVisible());
    EXPECT_EQ(other->GetCount(), 1);
    EXPECT_EQ(target->GetCount(), 3); // the orphan and the two members of the nested group
    EXPECT_EQ(result.GetCount(), 4);
    EXPECT_EQ(gone->GetLayerId(), target->GetId());
}

TEST(GroupTest, ArchiveRoundTripAndWrongVersion)
{
    vcCadObjectGroup group;
    group.AddObject(Box(0, 0, 1, 1));
    auto* inner = new vcCadObjectGroup;
    inner->AddObject(Box(2, 2, 3, 3));
    group.AddObject(inner);
    auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&group); });
    // Declared outside the callback so that the object read outlives the loading archive.
    std::unique_ptr<vcCadObjectGroup> back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadObjectGroup>()); });
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_EQ(fwDynamicCast<vcCadObjectGroup>(back->GetChildren()[1])->GetCount(), 1);

    // The group's version word sits right after the base block: find it before the child count 2.
    vcCadObjectGroup plain;
    auto plainBytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&plain); });
    // version 1, count 0 end the record.
    const size_t at = plainBytes.size() - 8;
    // The last 8 bytes are two 4-byte words, version 1 and count 0. Only the first is overwritten,
    // so the version is the sole reason for the read to fail.
    int32_t v = 2;
    std::memcpy(plainBytes.data() + at, &v, 4);
    try {
        // The read is expected to throw before delete gets a pointer; if it does not, the object
        // is freed and the next line reports the failure.
        kfxArchiveBytes::Load(plainBytes, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); });
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "vcCadObjectGroup::Serialize - wrong version");
    }
}

TEST(GroupTest, DrawsChildrenInTheGroupsSolidPen)
{
    vcRecordingView view;
    view.SetSelectionColour(RGB(255, 0, 0));
    // The view asks for dotted selection pens, so a solid pen at the end can only come from the
    // group.
    view.SetSelectionDotted(true);
    vcCadLayer layer(QStringLiteral("L"));
    vcCadObjectGroup group;
    group.AddObject(Box(0, 0, 1, 1));
    group.SetFlag(vcCadObject::kStateSelected, true);
    group.Draw(&view, &layer, nullptr);
    ASSERT_GE(view.calls.size(), 2);
    EXPECT_EQ(view.calls.back().left(8), QString("polyline"));
    // The selection pen is chosen, then set again solid before the children draw.
    const QStringList pens = view.calls.filter("pen ");
    ASSERT_FALSE(pens.isEmpty());
    // RGB puts red in the lowest byte, so RGB(255, 0, 0) is recorded as 0000FF.
    EXPECT_EQ(pens.back(), QString("pen 0000FF solid")) << view.calls.join("\n").toStdString();
}

TEST(MarkerTest, StylesDrawTheirSymbolAndLabel)
{
    vcRecordingView view;
    // The height of 100 fixes the expected pixels: world (1, 1) becomes x = 10 and y = 100 - 10 =
    // 90.
    view.SetClientHeight(100);
    vcCadMarker square(gePoint2(1, 1), QStringLiteral("A"), 0, 6, RGB(1, 2, 3), false, 200);
    square.Draw(&view, nullptr, nullptr);
    ASSERT_EQ(view.calls.size(), 2);
    EXPECT_TRUE(view.calls[0].startsWith("handle 1,1 6 030201 plain nofill")) << view.calls[0].toStdString();
    // Label at (x + 6 div 2 + 3, y + 6 div 2 + 3) with x, y = (10, 90).
    EXPECT_TRUE(view.calls[1].startsWith("text \"A\" 16 96")) << view.calls[1].toStdString();
    EXPECT_FALSE(square.GetBoundingBox().IsInvalid());

    view.calls.clear();
    // Style 1 draws its symbol as two separate polylines.
    vcCadMarker cross(gePoint2(1, 1), QStringLiteral("B"), 1, 4, RGB(9, 0, 0), false, 200);
    cross.Draw(&view, nullptr, nullptr);
    EXPECT_EQ(view.calls.filter("polyline").size(), 2);

    view.calls.clear();
    // Style 2 has no symbol, so the label is the only call recorded.
    vcCadMarker none(gePoint2(1, 1), QStringLiteral("C"), 2, 4, 0, false, 200);
    none.Draw(&view, nullptr, nullptr);
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_TRUE(view.calls[0].startsWith("text \"C\""));

    view.calls.clear();
    // A default-constructed marker draws nothing at all, not even a label.
    vcCadMarker unset;
    unset.Draw(&view, nullptr, nullptr);
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST(MarkerTest, NeverHitNeverClonedAndStored)
{
    vcCadMarker marker("Ponto", gePoint2(3, 4), 7);
    EXPECT_EQ(marker.GetStyle(), 0);
    EXPECT_EQ(marker.GetFillColour(), 200u);
    // The query is at the marker's own position with a distance of 10, so the miss cannot be a
    // matter of range.
    vCursorHitQuery query(nullptr, gePoint2(3, 4), 10.0, 3);
    EXPECT_FALSE(marker.HitTest(&query));
    EXPECT_EQ(marker.Clone(), nullptr);
    EXPECT_EQ(marker.GetContour(), nullptr);
    // Components are limited to 0 to 1, then scaled by 255 and cut to whole numbers: 1.5 gives
    // 255, 0.5 gives 127 from 127.5, and -1.0 gives 0.
    marker.SetColour(1.5, 0.5, -1.0);
    EXPECT_EQ(marker.GetMarkerColour(), RGB(255, 127, 0));
    // The rows scale by 2 and shift x by 1, so (3, 4) becomes (2 * 3 + 1, 2 * 4) = (7, 8). The y
    // value is checked after the round trip below.
    geMatrix3 m;
    m[0] = geVector3(2, 0, 1);
    m[1] = geVector3(0, 2, 0);
    m[2] = geVector3(0, 0, 1);
    marker.Transform(m);
    EXPECT_EQ(marker.GetPosition().x, 7.0);

    auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&marker); });
    std::unique_ptr<vcCadMarker> back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadMarker>()); });
    EXPECT_EQ(back->GetLabel(), QString("Ponto"));
    EXPECT_EQ(back->GetPosition().y, 8.0);
    EXPECT_EQ(back->GetSize(), 7);
    EXPECT_EQ(back->GetMarkerColour(), RGB(255, 127, 0));

    // The marker's version word stands before the position's 16 bytes; the record ends with the label
    // (0xFF 0xFE 0xFF, 5, "Ponto") and 4 + 4 + 4 + 1 + 4 bytes.
    const size_t at = bytes.size() - (17 + 3 + 1 + 10 + 16 + 4);
    // The offset is 51 bytes back from the end; the label's five characters take two bytes each,
    // hence the 10 in the sum.
    int32_t v = 2;
    std::memcpy(bytes.data() + at, &v, 4);
    try {
        kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); });
        ADD_FAILURE();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "vcCadMarker::Serialize - wrong version");
    }
}

} // namespace
