// Identifier sets: their archive in both modes and versions, the modes' rules, copies, selecting and deselecting
// through a document (linear lookups and the sorted table), gathering contours, the sorted table's order, and a
// toolpath that stores its source set.

#include "vcDrawingBytes.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectIdTable.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "util/utUuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The sixteen bytes of each id all differ, so a byte stored in the wrong place or order shows up
// in a comparison.
const UUID kA = vcTestId("00112233-4455-6677-8899-aabbccddeeff");
const UUID kB = vcTestId("ffeeddcc-bbaa-9988-7766-554433221100");

// Gives the bytes that WriteObject produces for one object. Close comes before TakeData, so that
// whatever the archive still holds back has reached the file when its bytes are taken.
std::vector<uint8_t> StoreObject(const fwObject* obj)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    ar.WriteObject(obj);
    ar.Close();
    return file.TakeData();
}

// The caller owns the loaded group. A refused record leaves as an exception, which LoadError turns
// into text.
std::unique_ptr<veEntityGroup> LoadGroup(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<veEntityGroup>(ar.ReadObjectOf<veEntityGroup>());
}

// Returns the message of the exception that loading throws, or "no error" when the record is
// accepted; the loaded group is then dropped at once. Checks that don't fix the wording compare
// against "no error" instead.
std::string LoadError(const std::vector<uint8_t>& bytes)
{
    try {
        LoadGroup(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(EntityGroupArchive, WritesTheIdsOfItsModeOnly)
{
    veEntityGroup numeric;
    numeric.AddNumericId(7);
    numeric.AddNumericId(0xFFFFFFF0u);
    // After the class header come the version 2, the mode byte 1 for numeric ids, the count and
    // the ids. 0xFFFFFFF0 doesn't fit a signed 32-bit number, so it shows that ids keep all their
    // bits.
    EXPECT_EQ(StoreObject(&numeric),
              vcDrawingBytes().NewClass("veEntityGroup").I32(2).U8(1).I32(2).U32(7).U32(0xFFFFFFF0u).bytes);
    // A UUID switches the set for good: the numeric ids are neither counted nor written.
    numeric.AddId(kA);
    EXPECT_FALSE(numeric.IsNumericMode());
    // Three ids have been added by now, but the count covers just the one UUID.
    EXPECT_EQ(numeric.GetCount(), 1);
    // The mode byte is now 0 and the count 1. The first three fields of the UUID are stored low
    // byte first, so 00112233 becomes 33 22 11 00, while its last eight bytes keep the order of
    // the text.
    EXPECT_EQ(StoreObject(&numeric), vcDrawingBytes()
                                         .NewClass("veEntityGroup")
                                         .I32(2)
                                         .U8(0)
                                         .I32(1)
                                         .Hex("33221100 5544 7766 8899aabbccddeeff")
                                         .bytes);
}

TEST(EntityGroupArchive, ReadsBothVersions)
{
    // A version 1 record has no mode byte: its count 2 follows the version directly, and its ids
    // are taken as numeric.
    const auto v1 = LoadGroup(vcDrawingBytes().NewClass("veEntityGroup").I32(1).I32(2).U32(5).U32(9).bytes);
    ASSERT_TRUE(v1);
    EXPECT_TRUE(v1->IsNumericMode());
    EXPECT_EQ(v1->GetCount(), 2);
    // Index 0 is within the count, but a numeric set has no UUID to give, so the answer is the nil
    // UUID. That value stands for no id and isn't a member, as the ContainsId check below shows.
    EXPECT_EQ(v1->GetIdAt(0), UUID{});
    EXPECT_TRUE(v1->ContainsNumericId(9));
    EXPECT_FALSE(v1->ContainsId(UUID{}));

    const auto v2 = LoadGroup(vcDrawingBytes().NewClass("veEntityGroup").I32(2).U8(0).I32(2).Id(kA).Id(kB).bytes);
    ASSERT_TRUE(v2);
    EXPECT_FALSE(v2->IsNumericMode());
    EXPECT_EQ(v2->GetCount(), 2);
    EXPECT_EQ(v2->GetIdAt(1), kB);
    // An index past the end or below zero gives the nil UUID instead of failing.
    EXPECT_EQ(v2->GetIdAt(2), UUID{});
    EXPECT_EQ(v2->GetIdAt(-1), UUID{});
    EXPECT_TRUE(v2->ContainsId(kA));
    EXPECT_FALSE(v2->ContainsNumericId(0));
}

TEST(EntityGroupArchive, RefusesBadRecords)
{
    // The rest of this record is a well-formed empty set, so the version alone causes the refusal.
    EXPECT_EQ(LoadError(vcDrawingBytes().NewClass("veEntityGroup").I32(3).U8(0).I32(0).bytes),
              "veEntityGroup::Serialize - wrong version");
    EXPECT_EQ(LoadError(vcDrawingBytes().NewClass("veEntityGroup").I32(-1).U8(0).I32(0).bytes),
              "veEntityGroup::Serialize - wrong version");
    // Counts beyond the bytes left are refused before anything is allocated.
    EXPECT_NE(LoadError(vcDrawingBytes().NewClass("veEntityGroup").I32(2).U8(0).I32(2).Id(kA).bytes), "no error");
    // The largest positive count with no ids behind it: at 4 bytes an id it would ask for about
    // 8.6 GB, a size in bytes that doesn't fit 32 bits.
    EXPECT_NE(LoadError(vcDrawingBytes().NewClass("veEntityGroup").I32(2).U8(1).I32(0x7FFFFFFF).bytes), "no error");
    // A negative count is refused too; it must not be taken for an empty set or, read as unsigned,
    // for a huge one.
    EXPECT_NE(LoadError(vcDrawingBytes().NewClass("veEntityGroup").I32(2).U8(1).I32(-3).bytes), "no error");
}

TEST(EntityGroup, ClonesDropRepeatedNumericIdsOnly)
{
    veEntityGroup numeric;
    for (uint32_t id : {7u, 7u, 9u})
        numeric.AddNumericId(id);
    // Clone hands the copy to the caller. In numeric mode the second 7 is dropped and the order
    // stays, so 7, 7, 9 becomes 7, 9.
    std::unique_ptr<veEntityGroup> copy(numeric.Clone());
    EXPECT_TRUE(copy->IsNumericMode());
    EXPECT_EQ(copy->GetNumericIds(), (std::vector<uint32_t>{7, 9}));

    veEntityGroup ids;
    ids.AddId(kA);
    ids.AddId(kA);
    std::unique_ptr<veEntityGroup> idCopy(ids.Clone());
    EXPECT_FALSE(idCopy->IsNumericMode());
    // A UUID added twice still counts twice after the copy, so the ids of a clone can't be taken
    // as distinct.
    EXPECT_EQ(idCopy->GetCount(), 2);
}

// --- through a document ------------------------------------------------------------------------------------

class Picture : public vcCadObject
{
public:
    // A bitmap that may or may not be a model preview; the selection test uses one of each, and
    // both are left out when bitmaps are skipped.
    explicit Picture(bool preview) : m_preview(preview) {}
    bool IsBitmap() const override { return true; }
    bool IsModelPreview() const override { return m_preview; }

private:
    bool m_preview;
};

// An object whose contour is one straight line from the origin along X. The contour is a member,
// so the pointer from GetContour is valid as long as the object lives.
class ContourObject : public vcCadObject
{
public:
    explicit ContourObject(double length) { m_contour.AppendLine(gePoint2(0, 0), gePoint2(length, 0)); }
    vdContour* GetContour() override { return &m_contour; }

private:
    vdContour m_contour;
};

// A document with one layer and a real selection list, enough for the calls that go through
// vcCadDocument. The layer manager is declared before the selection, so it is destroyed after it.
class Document : public vcCadDocument
{
public:
    Document()
    {
        layer = new vcCadLayer("L");
        layers.AddLayer(layer, -1);
    }
    // This body runs before the members are destroyed, so the selection lets go of its objects
    // while the layers still exist.
    ~Document() override { selection.Clear(); }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    // Returns the object it was given, so a test can create, add and keep it in one expression.
    // The tests don't delete what they add.
    vcCadObject* Add(vcCadObject* obj)
    {
        layer->AddObject(obj, false);
        return obj;
    }
    vcCadLayerManager layers;
    vcSelectionList selection;
    vcCadLayer* layer;
};

// Counts the notices per object apart from the change notices, so a test sees how often a listener
// is called and not just the final selection.
class Counter : public vcSelectionMonitor
{
public:
    void ObjectSelected(vcCadObject*) override { ++selected; }
    void ObjectDeselected(vcCadObject*) override { ++deselected; }
    void SelectionChanged() override { ++changed; }
    int selected = 0, deselected = 0, changed = 0;
};

TEST(EntityGroup, FromTheSelectionLeavingOutBitmaps)
{
    Document doc;
    vcCadObject* picture = doc.Add(new Picture(false));
    vcCadObject* preview = doc.Add(new Picture(true));
    vcCadObject* contour = doc.Add(new ContourObject(5));
    // The order of selecting differs from the order on the layer, so index 0 of the full set tells
    // which one the group follows: preview comes first, as in the selection, not picture.
    for (vcCadObject* o : {preview, contour, picture})
        doc.selection.Add(o, true, false);
    const veEntityGroup skipping(&doc, true);
    EXPECT_FALSE(skipping.IsNumericMode());
    ASSERT_EQ(skipping.GetCount(), 1);
    EXPECT_EQ(skipping.GetIdAt(0), contour->GetId());
    const veEntityGroup all(&doc, false);
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetIdAt(0), preview->GetId());
    // Without a document the set is empty and in UUID mode.
    const veEntityGroup none(nullptr, false);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(none.IsNumericMode());
}

TEST(EntityGroup, SelectsAndDeselectsThroughTheDocument)
{
    struct Case
    {
        int ids;
        int objects;
    };
    // The first two go through the sorted table, the last looks up one by one; all answer alike.
    const Case cases[] = {{150, 10}, {50, 150}, {50, 100}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids << " ids, " << c.objects << " objects");
        Document doc;
        std::vector<vcCadObject*> objects;
        for (int i = 0; i < c.objects; ++i)
            objects.push_back(doc.Add(new vcCadObject));
        veEntityGroup group;
        // Every other object, then ids of nothing.
        int named = 0;
        // The ids name objects 0, 2, 4 and so on while they last. With 150 ids and 10 objects that
        // makes 5 named and 145 strays, with 50 and 150 it makes 50 and no strays, with 3 and 3 it
        // makes 2 and one stray.
        for (int i = 0; i < c.ids; ++i) {
            if (2 * i < c.objects) {
                group.AddId(objects[size_t(2 * i)]->GetId());
                ++named;
            } else {
                UUID stray{};
                utUuidCreate(&stray);
                group.AddId(stray);
            }
        }
        Counter counter;
        counter.Attach(&doc.selection);
        // The result counts the objects whose state changed, not the ids in the set. The change
        // notice comes once per object here, not once per call.
        EXPECT_EQ(group.SelectInDocument(&doc, true), named);
        EXPECT_EQ(counter.selected, named);
        EXPECT_EQ(counter.changed, named);
        ASSERT_EQ(doc.selection.GetCount(), named);
        EXPECT_EQ(doc.selection.GetHead(), objects[0]);
        // The last named object has the index 2 * (named - 1): 8 for 5 named, 2 for 2 named.
        EXPECT_EQ(doc.selection.GetTail(), objects[size_t(2 * (named - 1))]);
        // Already selected: nothing changes and nobody hears of it.
        EXPECT_EQ(group.SelectInDocument(&doc, true), 0);
        EXPECT_EQ(counter.changed, named);
        EXPECT_EQ(group.SelectInDocument(&doc, false), named);
        EXPECT_EQ(counter.deselected, named);
        EXPECT_TRUE(doc.selection.IsEmpty());
        EXPECT_EQ(group.SelectInDocument(nullptr, true), 0);
    }
}

TEST(EntityGroup, NumericSetsSelectByTheOlderIds)
{
    Document doc;
    vcCadObject* a = doc.Add(new vcCadObject);
    vcCadObject* b = doc.Add(new vcCadObject);
    a->SetNumericId(4);
    b->SetNumericId(8);
    veEntityGroup group;
    group.AddNumericId(8);
    group.AddNumericId(0xFFFFFFFFu); // -1 names no object
    // Two ids give one selected object: 8 matches b, and the other matches neither a nor b.
    EXPECT_EQ(group.SelectInDocument(&doc, true), 1);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
}

TEST(EntityGroup, GathersTheContoursOfTheNamedObjects)
{
    Document doc;
    vcCadObject* shorter = doc.Add(new ContourObject(2));
    vcCadObject* longer = doc.Add(new ContourObject(7));
    // AddContours answers through flag as well; flag starts true, so the false expected at the end
    // shows that the call wrote it.
    longer->SetStateFlag20(false);
    vcCadObject* plain = doc.Add(new vcCadObject);
    veEntityGroup group;
    // The ids go in with longer first, against the order on the layer, and the contours must come
    // out in the order of the ids. The plain object and the stray id are passed over without
    // failing the call.
    for (vcCadObject* o : {longer, plain, shorter})
        group.AddId(o->GetId());
    UUID stray{};
    utUuidCreate(&stray);
    group.AddId(stray);
    vdContourGroup contours;
    bool flag = true;
    // A missing flag, document or target refuses the call, and no contour is added.
    EXPECT_FALSE(group.AddContours(&doc, &contours, 0.01, nullptr));
    EXPECT_FALSE(group.AddContours(nullptr, &contours, 0.01, &flag));
    EXPECT_FALSE(group.AddContours(&doc, nullptr, 0.01, &flag));
    EXPECT_EQ(contours.Count(), 0);
    EXPECT_TRUE(group.AddContours(&doc, &contours, 0.01, &flag));
    ASSERT_EQ(contours.Count(), 2);
    EXPECT_EQ(contours.GetHead()->GetUUID(), longer->GetId());
    EXPECT_EQ(contours.GetTail()->GetUUID(), shorter->GetId());
    EXPECT_FALSE(flag);
}

// --- the sorted table ----------------------------------------------------------------------------------------

TEST(ObjectIdTable, SortsByFourLittleEndianWords)
{
    // Pairs whose order by words differs from the order of their texts and of their bytes: the second group
    // is the low half of word 1, and byte 11 is the high byte of word 2.
    const char* texts[] = {
        "00000000-0001-0002-0000-000000000000", // word 1 = 0x00020001
        "00000000-0002-0001-0000-000000000000", // word 1 = 0x00010002
        "00000000-0000-0000-0000-000100000000", // word 2 = 0x01000000
        "00000000-0000-0000-0001-000000000000", // word 2 = 0x00000100
        "00000100-0000-0000-0000-000000000000", // word 0 = 0x100
        "00000001-0000-0000-0000-000000000000", // word 0 = 1
    };
    Document doc;
    for (const char* t : texts) {
        vcCadObject* obj = doc.Add(new vcCadObject);
        obj->SetId(vcTestId(t));
    }
    // Built after all ids are set, since it is sorted by the ids the objects have at that time.
    // Word 0 weighs most, so the two ids with a nonzero word 0 come last, 1 before 0x100.
    const vcCadObjectIdTable table(&doc.layers);
    ASSERT_EQ(table.GetCount(), 6);
    QStringList order;
    for (int i = 0; i < table.GetCount(); ++i)
        order << utUuidToString(&table.GetAt(i)->GetId());
    EXPECT_EQ(order, (QStringList{"00000000-0000-0000-0001-000000000000", "00000000-0000-0000-0000-000100000000",
                                  "00000000-0002-0001-0000-000000000000", "00000000-0001-0002-0000-000000000000",
                                  "00000001-0000-0000-0000-000000000000", "00000100-0000-0000-0000-000000000000"}));
    // Looking up all six reaches both ends of the table as well as its middle.
    for (const char* t : texts)
        EXPECT_EQ(utUuidToString(&table.Find(vcTestId(t))->GetId()), QString::fromLatin1(t));
    EXPECT_EQ(table.Find(kA), nullptr);
    // No layer manager makes an empty table, and a lookup in it finds nothing rather than failing.
    const vcCadObjectIdTable empty(nullptr);
    EXPECT_EQ(empty.Find(kA), nullptr);
}

// --- a toolpath keeps its source set in its own record ------------------------------------------------------

TEST(EntityGroup, ToolpathsStoreAndReadTheirSourceSet)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto* group = new veEntityGroup;
    group->AddId(kA);
    group->AddId(kB);
    // The toolpath gets the tool and the group as plain pointers made with new, and the test
    // deletes neither.
    mcToolpath toolpath(QStringLiteral("Perfil 1"), new mcEndMillTool(data, 25.0, false), mcToolpathPosData(), group);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&toolpath);
        ar.Close();
    }
    fwMemFile in(file.Data());
    fwArchive ar(&in, fwArchive::load);
    std::unique_ptr<mcToolpath> back(ar.ReadObjectOf<mcToolpath>());
    ASSERT_TRUE(back);
    // The set comes back through a more general type, so the cast also checks that its class was
    // restored. The pointer is used while back, which it was taken from, is alive.
    const auto* read = fwDynamicCast<veEntityGroup>(back->GetEntityGroup());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsNumericMode());
    EXPECT_EQ(read->GetIds(), (std::vector<UUID>{kA, kB}));
}

} // namespace
