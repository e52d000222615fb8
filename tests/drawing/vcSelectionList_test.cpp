// Object lists and the selection: notification order and counter, refusals, silent runs, the list operations
// the selection overrides, removal by kind, layer or transform, monitors' lifetimes, and the list's archive.

#include "vcDrawingBytes.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An object with a fixed box that counts its transforms and may refuse some kinds.
class TestObject : public vcCadObject
{
public:
    // An omitted box stays invalid, and a refused mask of 0 lets every transform through. The name
    // identifies the object in the logs.
    explicit TestObject(QString name, geBox2 box = geBox2(), int refused = 0)
        : m_name(std::move(name)), m_box(box), m_refused(refused)
    {
    }
    // The kind is tested as bits, so one bit shared with the refused mask is enough to refuse.
    bool CanTransform(int kind) const override { return (kind & m_refused) == 0; }
    // Ignores the matrix: the tests need to know that the call arrived, not where the object went.
    // The cached bounds are still dropped, as after a real move.
    void Transform(const geMatrix3&) override
    {
        ++transforms;
        InvalidateBounds();
    }
    // Hands the fixed box to the base class's cache, so a recalculation after InvalidateBounds
    // gives the same box again.
    void CalculateBoundingBox() override { m_boundingBox = m_box; }
    const QString& Name() const { return m_name; }
    int transforms = 0;

private:
    QString m_name;
    geBox2 m_box;
    int m_refused;
};

// The cast is unchecked, so each object that reaches a Recorder or this function must be a
// TestObject. The archive tests use plain vcCadObject instances and therefore stay away from it.
QString NameOf(const vcCadObject* obj)
{
    return static_cast<const TestObject*>(obj)->Name();
}

// Writes each notification as one line, "monitor event object". Several recorders can share one
// log, which makes the order between monitors visible as well as the order of events.
class Recorder : public vcSelectionMonitor
{
public:
    // The log is held by reference and must outlive the recorder. The refuse argument names the
    // object that CanSelect turns down.
    Recorder(QString name, QStringList& log, QString refuse = QString())
        : m_name(std::move(name)), m_log(log), m_refuse(std::move(refuse))
    {
    }
    // Logs the question before answering, so a refused object leaves a CanSelect line with no
    // ObjectSelected after it.
    bool CanSelect(vcCadObject* obj) override
    {
        m_log << m_name + " CanSelect " + NameOf(obj);
        return NameOf(obj) != m_refuse;
    }
    void ObjectSelected(vcCadObject* obj) override { m_log << m_name + " ObjectSelected " + NameOf(obj); }
    void ObjectDeselected(vcCadObject* obj) override { m_log << m_name + " ObjectDeselected " + NameOf(obj); }
    void SelectionChanged() override { m_log << m_name + " SelectionChanged"; }
    void SelectionTransformed() override { m_log << m_name + " SelectionTransformed"; }
    void SelectionCleared() override { m_log << m_name + " SelectionCleared"; }

private:
    QString m_name;
    QStringList& m_log;
    QString m_refuse;
};

// Members are destroyed in reverse order, so the selection goes first. Its destructor clears the
// flags of the objects it still holds, and these must be alive at that moment. Objects local to a
// test body die earlier than the selection and have to leave it before the test ends.
class SelectionTest : public ::testing::Test
{
protected:
    // Object c gets no box, which the bounding box test relies on.
    SelectionTest()
        : a("a", geBox2(gePoint2(0, 0), gePoint2(1, 1))), b("b", geBox2(gePoint2(5, -2), gePoint2(6, 0))), c("c")
    {
    }
    TestObject a, b, c;
    QStringList log;
    vcSelectionList selection;
};

TEST_F(SelectionTest, MonitorsHearTheMostRecentlyAttachedFirst)
{
    Recorder first("A", log), second("B", log);
    ASSERT_TRUE(first.Attach(&selection));
    ASSERT_TRUE(second.Attach(&selection));
    // Attaching again to the same selection returns false, and so does a null selection. Neither
    // adds a second entry, or the log below would hold doubled lines.
    EXPECT_FALSE(second.Attach(&selection));
    EXPECT_FALSE(first.Attach(nullptr));
    // The second argument picks the end, true for the tail and false for the head. The third, when
    // true, holds back SelectionChanged and the counter.
    EXPECT_TRUE(selection.Add(&a, true, false));
    // Each event goes round all monitors before the next begins: everyone is asked, then everyone
    // hears of the object, then of the change.
    EXPECT_EQ(log, (QStringList{"B CanSelect a", "A CanSelect a", "B ObjectSelected a", "A ObjectSelected a",
                                "B SelectionChanged", "A SelectionChanged"}));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_EQ(selection.GetChangeCounter(), 1);
}

TEST_F(SelectionTest, TheFirstRefusalStopsAnAddWithoutChange)
{
    Recorder first("A", log), second("B", log, "a");
    first.Attach(&selection);
    second.Attach(&selection);
    EXPECT_FALSE(selection.Add(&a, true, false));
    // B was attached last and is asked first. Its refusal ends the round, so A is not even asked.
    EXPECT_EQ(log, QStringList{"B CanSelect a"});
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(selection.GetChangeCounter(), 0);
}

TEST_F(SelectionTest, SilentAddsEndWithOneChange)
{
    Recorder monitor("A", log);
    monitor.Attach(&selection);
    selection.Add(&a, true, true);
    selection.Add(&b, true, true);
    selection.Add(&c, false, true);
    // Silent adds still send ObjectSelected for each object; what waits for GroupSelectionFinished
    // is the single SelectionChanged and the counter step.
    EXPECT_EQ(selection.GetChangeCounter(), 0);
    selection.GroupSelectionFinished();
    EXPECT_EQ(selection.GetChangeCounter(), 1);
    EXPECT_EQ(log.filter("SelectionChanged").size(), 1);
    EXPECT_EQ(log.last(), "A SelectionChanged");
    EXPECT_EQ(log.filter("ObjectSelected").size(), 3);
    // a and b went to the tail and c to the head, giving the order c, a, b.
    EXPECT_EQ(NameOf(selection.GetHead()), "c");
    EXPECT_EQ(NameOf(selection.GetTail()), "b");
}

TEST_F(SelectionTest, ClearNotifiesEvenWhenEmpty)
{
    Recorder monitor("A", log);
    monitor.Attach(&selection);
    selection.Clear();
    // Clear reports the whole list with one SelectionCleared, not with an ObjectDeselected for
    // each member.
    EXPECT_EQ(log, (QStringList{"A SelectionCleared", "A SelectionChanged"}));
    EXPECT_EQ(selection.GetChangeCounter(), 1);

    selection.Add(&a, true, false);
    selection.Add(&b, true, false);
    selection.Clear();
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    EXPECT_TRUE(selection.IsEmpty());
    // One for the clear of the empty list, two for the adds and one for the second clear make 4.
    EXPECT_EQ(selection.GetChangeCounter(), 4);
}

TEST_F(SelectionTest, ResetListLeavesTheFlags)
{
    selection.Add(&a, true, false);
    // Unlike Clear, ResetList drops the entries without touching the objects, so a still says it
    // is selected although no list holds it. The counter moves all the same: one add and one reset
    // make 2.
    selection.ResetList();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_TRUE(a.IsSelected());
    EXPECT_EQ(selection.GetChangeCounter(), 2);
}

TEST_F(SelectionTest, TransformTellsTransformedAndKeepsTheCounter)
{
    selection.Add(&a, true, false);
    selection.Add(&b, true, false);
    // Attached after the adds, so the log holds nothing but what Transform sends. The counter's 2
    // comes from those two adds.
    Recorder monitor("A", log);
    monitor.Attach(&selection);
    selection.Transform(IdentityMatrix2D());
    EXPECT_EQ(log, QStringList{"A SelectionTransformed"});
    EXPECT_EQ(selection.GetChangeCounter(), 2);
    EXPECT_EQ(a.transforms, 1);
    EXPECT_EQ(b.transforms, 1);
}

TEST_F(SelectionTest, OnlyTheEndsTakeObjects)
{
    selection.Add(&a, true, false);
    // With one member the head position is also the tail, yet inserting next to it is refused.
    // AddHead and AddTail are the ways in that work, and they set the selected flag as Add does.
    EXPECT_FALSE(selection.InsertAfter(selection.GetHeadPosition(), &b));
    EXPECT_FALSE(selection.InsertBefore(selection.GetHeadPosition(), &b));
    EXPECT_EQ(selection.GetCount(), 1);
    EXPECT_FALSE(b.IsSelected());
    EXPECT_TRUE(selection.AddHead(&b));
    EXPECT_TRUE(selection.AddTail(&c));
    EXPECT_EQ(NameOf(selection.GetHead()), "b");
    EXPECT_TRUE(c.IsSelected());
}

TEST_F(SelectionTest, RemovalsClearTheFlagAndNotify)
{
    Recorder monitor("A", log);
    monitor.Attach(&selection);
    // Removing from an empty selection gives null, and a null position is ignored; neither
    // notifies anyone.
    EXPECT_EQ(selection.RemoveHead(), nullptr);
    EXPECT_EQ(selection.RemoveTail(), nullptr);
    selection.RemoveAt(nullptr);
    EXPECT_TRUE(log.isEmpty());

    selection.Add(&a, true, true);
    selection.Add(&b, true, true);
    selection.Add(&c, true, true);
    log.clear();
    EXPECT_EQ(selection.RemoveHead(), &a);
    EXPECT_EQ(selection.RemoveTail(), &c);
    // With a and c gone, the head position is that of b, the last member.
    selection.RemoveAt(selection.GetHeadPosition());
    EXPECT_EQ(log, (QStringList{"A ObjectDeselected a", "A SelectionChanged", "A ObjectDeselected c",
                                "A SelectionChanged", "A ObjectDeselected b", "A SelectionChanged"}));
    EXPECT_FALSE(a.IsSelected() || b.IsSelected() || c.IsSelected());

    // An object that is not a member: its flag is cleared all the same, and nobody is told.
    log.clear();
    c.SetFlag(vcCadObject::kStateSelected, true);
    EXPECT_FALSE(selection.Remove(&c, false));
    EXPECT_FALSE(c.IsSelected());
    EXPECT_TRUE(log.isEmpty());

    selection.Add(&a, true, false);
    log.clear();
    // A silent removal still tells the monitors about the object and leaves out SelectionChanged.
    EXPECT_TRUE(selection.Remove(&a, true));
    EXPECT_EQ(log, QStringList{"A ObjectDeselected a"});
}

TEST_F(SelectionTest, RemovesManyMembersInAnyOrder)
{
    // These objects die before the fixture's selection does, so the test must leave the selection
    // empty.
    std::vector<std::unique_ptr<TestObject>> objects;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(std::make_unique<TestObject>(QString::number(i)));
        // Multiples of 3 go to the head and the rest to the tail: 100 and 200 objects.
        selection.Add(objects.back().get(), i % 3 != 0, true);
    }
    // An object listed twice (added without a check) leaves with two removals.
    selection.Add(objects[7].get(), true, true);
    EXPECT_EQ(selection.GetCount(), 301);
    // Takes out the odd numbers from 299 down to 1, 150 removals from 301 entries. Object 7 is
    // among them but was listed twice, so one entry of it remains for the next line and the count
    // ends at 150.
    for (int i = 299; i >= 0; i -= 2)
        EXPECT_TRUE(selection.Remove(objects[size_t(i)].get(), true)) << i;
    EXPECT_TRUE(selection.Remove(objects[7].get(), true));
    EXPECT_FALSE(selection.Remove(objects[7].get(), true));
    EXPECT_EQ(selection.GetCount(), 150);
    // What is left keeps its order: heads added at the head in reverse, tails in order.
    QStringList left;
    for (POSITION pos = selection.GetHeadPosition(); pos;)
        left << NameOf(selection.GetNext(pos));
    // The head part runs down through the even multiples of 3, 294, 288 ... 0; the tail part runs
    // up through the other even numbers, 2, 4, 8 ... 298.
    QStringList expected;
    for (int i = 298; i >= 0; i -= 2)
        if (i % 3 == 0)
            expected << QString::number(i);
    for (int i = 0; i < 300; i += 2)
        if (i % 3 != 0)
            expected << QString::number(i);
    EXPECT_EQ(left, expected);
    selection.Clear();
    // After Clear an old member must not be found any more, and adding it again must make it
    // removable again.
    EXPECT_FALSE(selection.Remove(objects[0].get(), true));
    selection.Add(objects[0].get(), true, true);
    EXPECT_TRUE(selection.Remove(objects[0].get(), true));
}

TEST_F(SelectionTest, AppendListLeavesARefusedObjectWhereItWas)
{
    Recorder monitor("A", log, "b");
    monitor.Attach(&selection);
    // A list built with false does not own its objects, which is required here because a, b and c
    // are members of the fixture.
    vcCadObjectList source(false);
    source.AddTail(&a);
    source.AddTail(&b);
    source.AddTail(&c);
    // The accepted objects move across and leave the source, while the refused b stays behind. The
    // result is still true, and the whole run ends with one SelectionChanged and one counter step.
    EXPECT_TRUE(selection.AppendList(&source, true));
    EXPECT_EQ(source.GetCount(), 1);
    EXPECT_EQ(source.GetHead(), &b);
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(selection.GetCount(), 2);
    EXPECT_TRUE(a.IsSelected() && c.IsSelected());
    EXPECT_EQ(log, (QStringList{"A CanSelect a", "A ObjectSelected a", "A CanSelect b", "A CanSelect c",
                                "A ObjectSelected c", "A SelectionChanged"}));
    EXPECT_EQ(selection.GetChangeCounter(), 1);
    EXPECT_FALSE(selection.AppendList(nullptr, true));
}

TEST_F(SelectionTest, RemovesByKindLayerAndTransform)
{
    // Local to this test, so it must be out of the selection before the end;
    // RemoveNotTransformable takes care of that.
    TestObject refusesRotation("r", geBox2(), vcCadObject::kTransformRotate);
    const UUID layer = vcTestId("11111111-2222-3333-4444-555555555555");
    b.SetLayerId(layer);
    EXPECT_EQ(selection.RemoveOnLayer(layer), 0);
    for (TestObject* o : {&a, &b, &c, &refusesRotation})
        selection.Add(o, true, true);
    EXPECT_EQ(selection.CountNotTransformable(vcCadObject::kTransformRotate), 1);
    EXPECT_EQ(selection.CountNotTransformable(vcCadObject::kTransformMove), 0);
    Recorder monitor("A", log);
    monitor.Attach(&selection);
    EXPECT_EQ(selection.RemoveNotTransformable(vcCadObject::kTransformRotate), 1);
    EXPECT_FALSE(refusesRotation.IsSelected());
    EXPECT_EQ(log, (QStringList{"A ObjectDeselected r", "A SelectionChanged"}));
    EXPECT_EQ(selection.RemoveOnLayer(layer), 1);
    // Of the four objects, r left for its refusal and b for its layer. The two left are a and c,
    // and both count as vcCadObject.
    EXPECT_EQ(selection.RemoveKindOf(vcCadObject::ThisClass()), 2);
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(selection.RemoveKindOf(vcCadObject::ThisClass()), 0);
    EXPECT_EQ(selection.CountNotTransformable(1), 0);
}

TEST_F(SelectionTest, BoundingBoxMergesTheMembersAndFollowsChanges)
{
    EXPECT_TRUE(selection.GetBoundingBox().IsInvalid());
    selection.Add(&a, true, false);
    selection.Add(&c, true, false); // an invalid box adds nothing
    EXPECT_EQ(selection.GetBoundingBox(), geBox2(gePoint2(0, 0), gePoint2(1, 1)));
    selection.Add(&b, true, false);
    // The union takes the smallest and largest coordinates: x from 0 to 6, y from -2 to 1.
    EXPECT_EQ(selection.GetBoundingBox(), geBox2(gePoint2(0, -2), gePoint2(6, 1)));
    selection.Remove(&a, false);
    // Removing a makes the box shrink to that of b, so it has to be rebuilt from the remaining
    // members; merging alone could only grow it.
    EXPECT_EQ(selection.GetBoundingBox(), geBox2(gePoint2(5, -2), gePoint2(6, 0)));
}

TEST(SelectionMonitorLifetime, DetachingAndDestroyingOnEitherSide)
{
    QStringList log;
    TestObject a("a");
    // Declared outside the inner block so that the monitor outlives the selection; shortLived
    // below covers the opposite order.
    auto monitor = std::make_unique<Recorder>("A", log);
    {
        vcSelectionList selection;
        ASSERT_TRUE(monitor->Attach(&selection));
        {
            Recorder shortLived("S", log);
            shortLived.Attach(&selection);
            EXPECT_EQ(selection.GetMonitorCount(), 2);
        }
        EXPECT_EQ(selection.GetMonitorCount(), 1);
        selection.Add(&a, true, false);
        // Drops the lines of the add, leaving just what the selection's destructor sends.
        log.clear();
    }
    // The selection cleared itself with the notifications of Clear and let the monitor go.
    EXPECT_EQ(log, (QStringList{"A SelectionCleared", "A SelectionChanged"}));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(monitor->GetSelection(), nullptr);
    // Detaching a monitor whose selection is already gone must be harmless, as must destroying it
    // afterwards.
    monitor->Detach();
    monitor.reset();
}

TEST(SelectionMonitorLifetime, AttachingElsewhereLeavesTheFormerSelection)
{
    QStringList log;
    vcSelectionList first, second;
    {
        Recorder monitor("A", log);
        ASSERT_TRUE(monitor.Attach(&first));
        // Attaching to another selection first leaves the former one, so a monitor belongs to one
        // selection at a time.
        ASSERT_TRUE(monitor.Attach(&second));
        EXPECT_EQ(first.GetMonitorCount(), 0);
        EXPECT_EQ(second.GetMonitorCount(), 1);
    }
    // Destroyed while attached to the second: neither selection holds it any more.
    EXPECT_EQ(second.GetMonitorCount(), 0);
    // A leftover pointer to the destroyed monitor would be called here.
    first.Clear();
    EXPECT_TRUE(log.isEmpty());
}

TEST(CadObjectList, CommonLayerKindsAndAppending)
{
    const UUID one = vcTestId("00000001-0000-0000-0000-000000000000");
    const UUID two = vcTestId("00000002-0000-0000-0000-000000000000");
    TestObject a("a"), b("b"), c("c");
    a.SetLayerId(one);
    b.SetLayerId(one);
    c.SetLayerId(two);
    vcCadObjectList list(false);
    UUID common = one;
    EXPECT_FALSE(list.GetCommonLayerId(&common));
    // An empty list returns false and also overwrites the caller's value with the null id.
    EXPECT_EQ(common, UUID{});
    EXPECT_FALSE(list.ContainsKindOf(vcCadObject::ThisClass(), false));
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_TRUE(list.GetCommonLayerId(&common));
    EXPECT_EQ(common, one);
    list.AddHead(&c);
    EXPECT_FALSE(list.GetCommonLayerId(&common));
    // With mixed layers the output still receives an id, here that of the head object c, so
    // callers must go by the return value.
    EXPECT_EQ(common, two);
    EXPECT_TRUE(list.ContainsKindOf(vcCadObject::ThisClass(), true));
    EXPECT_FALSE(list.ContainsKindOf(vcCadLayer::ThisClass(), false));
    EXPECT_TRUE(list.InsertAfter(nullptr, &a)); // a null position appends
    EXPECT_EQ(list.GetTail(), &a);
    // SetAt returns the object it replaced. The list goes from c, a, b, a to c, a, b, c; a plain
    // list accepts duplicates, and the append below carries all four entries over.
    EXPECT_EQ(list.SetAt(list.GetTailPosition(), &c), &a);

    vcCadObjectList other(false);
    EXPECT_TRUE(other.AppendList(&list, true));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(other.GetCount(), 4);
    const vcCadObjectList copy(other.GetList());
    // A list made from another's entries does not own them; otherwise the objects on the stack
    // would be deleted.
    EXPECT_FALSE(copy.IsOwning());
    EXPECT_EQ(copy.GetCount(), 4);
}

// --- archive -----------------------------------------------------------------------------------------------

const UUID kId1 = vcTestId("0a0b0c0d-0102-0304-0506-070809101112");
const UUID kId2 = vcTestId("1a1b1c1d-1102-1304-1506-171819202122");

// The 66 bytes of one vcCadObject after its class record, with the id as the one varying field.
// The caller writes the class record first, new or old, since that depends on the position in the
// archive.
vcDrawingBytes ObjectBlock(const UUID& id)
{
    vcDrawingBytes b;
    b.I32(5).Id(id).Id(UUID{}).U32(0).I32(0).U32(0x82).U32(0x2A).I32(0).I32(-1).Null().I32(0);
    return b;
}

// The caller receives the list the archive created, and with it the objects, because a loaded list
// owns them.
std::unique_ptr<vcCadObjectList> LoadList(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<vcCadObjectList>(ar.ReadObjectOf<vcCadObjectList>());
}

// Turns the outcome into text: the exception's message, or "no error" when the load succeeds. A
// list that loads is destroyed at once.
std::string LoadListError(const std::vector<uint8_t>& bytes)
{
    try {
        LoadList(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(CadObjectListArchive, WritesAndReadsVersion1AsAnOwningList)
{
    vcDrawingBytes expected;
    // Version 1, the ownership byte 0 for a list that does not own, and the count 2.
    expected.NewClass("vcCadObjectList").I32(1).U8(0).I32(2);
    expected.NewClass("vcCadObject").Append(ObjectBlock(kId1));
    // Classes and objects share one numbering: 1 is the list's class, 2 the list, 3 the class
    // vcCadObject and 4 the first object. The second object thus refers to its class as 0x8003.
    expected.OldClass(3).Append(ObjectBlock(kId2));

    vcCadObject first, second;
    first.SetId(kId1);
    second.SetId(kId2);
    vcCadObjectList list(false);
    list.AddTail(&first);
    list.AddTail(&second);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&list);
        // The archive is closed and destroyed before the file's bytes are compared.
        ar.Close();
    }
    EXPECT_EQ(file.Data(), expected.bytes);

    const auto back = LoadList(expected.bytes);
    ASSERT_TRUE(back);
    // Owning although the stored byte is 0: nobody else could delete the objects that loading
    // created.
    EXPECT_TRUE(back->IsOwning());
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_EQ(back->GetHead()->GetId(), kId1);
    EXPECT_EQ(back->GetTail()->GetId(), kId2);
}

TEST(CadObjectListArchive, RefusesBadRecords)
{
    struct Case
    {
        const char* what;
        vcDrawingBytes bytes;
        const char* error; // null: any error
    };
    std::vector<Case> cases;
    // Apart from the version these two records describe a proper empty list, so the version must
    // be what is refused, and its message is compared.
    cases.push_back({"version 2", vcDrawingBytes().NewClass("vcCadObjectList").I32(2).U8(1).I32(0),
                     "vcCadObjectList::Serialize - wrong version"});
    cases.push_back({"version 0", vcDrawingBytes().NewClass("vcCadObjectList").I32(0).U8(1).I32(0),
                     "vcCadObjectList::Serialize - wrong version"});
    // Promises 1 << 30, about a billion, objects with no bytes after the count.
    cases.push_back(
        {"count beyond the bytes", vcDrawingBytes().NewClass("vcCadObjectList").I32(1).U8(1).I32(1 << 30), nullptr});
    cases.push_back({"negative count", vcDrawingBytes().NewClass("vcCadObjectList").I32(1).U8(1).I32(-1), nullptr});
    // The record stops after the class name, and any error will do.
    cases.push_back({"a layer among the objects",
                     vcDrawingBytes().NewClass("vcCadObjectList").I32(1).U8(1).I32(1).NewClass("vcCadLayer"), nullptr});
    // The same object twice would be owned twice.
    cases.push_back({"a back-reference",
                     vcDrawingBytes()
                         .NewClass("vcCadObjectList")
                         .I32(1)
                         .U8(1)
                         .I32(2)
                         .NewClass("vcCadObject")
                         .Append(ObjectBlock(kId1))
                         .U16(4),
                     nullptr});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = LoadListError(c.bytes.bytes);
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, "no error");
    }
}

} // namespace
