// The drawing object base: what a new object holds, its archive block in every version, the selected flag
// around writing, attribute copies, contour copies, parameters and the pen it chooses.

#include "vcDrawingBytes.h"
#include "vcRecordingView.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const UUID kId = vcTestId("01234567-89ab-cdef-0123-456789abcdef");
const UUID kLayer = vcTestId("fedcba98-7654-3210-fedc-ba9876543210");

// Writes one object to memory as an archive record. The archive is closed before the bytes are
// taken, so that the record is complete.
std::vector<uint8_t> Store(const fwObject* obj)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    ar.WriteObject(obj);
    ar.Close();
    return file.TakeData();
}

// Reads one object back and gives the caller ownership. An exception from the read passes through,
// which LoadError relies on.
std::unique_ptr<vcCadObject> Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<vcCadObject>(ar.ReadObjectOf<vcCadObject>());
}

// Turns the outcome of a read into text: the exception's message, or "no error" when the read
// succeeds, in which case the object is dropped at once.
std::string LoadError(const std::vector<uint8_t>& bytes)
{
    try {
        Load(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// The block of an object of the given version: fields 2 to 8, then what the version adds.
vcDrawingBytes Block(int32_t version, uint32_t display, uint32_t state)
{
    vcDrawingBytes b;
    // The order here is the stored order: version, object identifier, layer identifier, colour,
    // reserved value, display flags, state flags, modification count.
    b.NewClass("vcCadObject").I32(version).Id(kId).Id(kLayer).U32(0x00336699).I32(-7).U32(display).U32(state).I32(3);
    // The later fields are numeric id 42 from version 2, an empty parameter list slot from version
    // 3 and sheet index 2 from version 5. Versions 3 and 4 therefore have the same layout. The
    // comparison is signed, so version -1 gets the shortest block.
    if (version > 1)
        b.I32(42);
    if (version > 2)
        b.Null();
    if (version > 4)
        b.I32(2);
    return b;
}

TEST(CadObject, NewObjectHoldsTheInitialValues)
{
    vcCadObject a, b;
    EXPECT_EQ(a.GetStateFlags(), 0x2Au);
    EXPECT_EQ(a.GetDisplayFlags(), 0x82u);
    EXPECT_EQ(a.GetNumericId(), -1);
    EXPECT_EQ(a.GetSheetIndex(), 0);
    EXPECT_EQ(a.GetLayerId(), UUID{});
    EXPECT_EQ(a.GetParameterList(), nullptr);
    EXPECT_EQ(a.GetModificationCount(), 0);
    EXPECT_NE(a.GetId(), UUID{});
    EXPECT_NE(a.GetId(), b.GetId());
    // The base object has no geometry, so its box is invalid and Clone has nothing to return.
    EXPECT_TRUE(a.GetBoundingBox().IsInvalid());
    EXPECT_EQ(a.Clone(), nullptr);
    EXPECT_TRUE(a.CanTransform(1 | 2 | 4 | 8 | 16));
}

TEST(CadObject, WritesTheVersion5BlockWithoutTheSelectedFlag)
{
    vcCadObject obj;
    obj.SetId(kId);
    obj.SetLayerId(kLayer);
    obj.SetColour(0x00336699);
    obj.SetReserved(-7);
    obj.SetModificationCount(3);
    obj.SetNumericId(42);
    obj.SetSheetIndex(2);
    // The selected flag is bit 0x10: it turns the initial state 0x2A into 0x3A. The stored block
    // must still show 0x2A, while the object itself keeps 0x3A after the write.
    obj.SetFlag(vcCadObject::kStateSelected, true);
    EXPECT_EQ(Store(&obj), Block(5, 0x82, 0x2A).bytes);
    EXPECT_TRUE(obj.IsSelected());
    EXPECT_EQ(obj.GetStateFlags(), 0x3Au);
}

TEST(CadObject, ReadsEveryVersion)
{
    struct Case
    {
        int32_t version;
        uint32_t storedDisplay;
        uint32_t display;
        int numericId;
        int sheet;
    };
    // Up to version 3 the bits 0x82 are added to the stored display flags, so 0x01 becomes 0x83;
    // from version 4 they are taken as stored, even when 0. Fields that a version lacks keep their
    // initial values: numeric id -1 before version 2 and sheet 0 before version 5.
    const Case cases[] = {
        {0, 0x00, 0x82, -1, 0}, {1, 0x00, 0x82, -1, 0}, {2, 0x01, 0x83, 42, 0},
        {3, 0x00, 0x82, 42, 0}, {4, 0x00, 0x00, 42, 0}, {5, 0x04, 0x04, 42, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A stored selected flag is never taken as a selection.
        const auto obj = Load(Block(c.version, c.storedDisplay, 0x3A).bytes);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->GetId(), kId);
        EXPECT_EQ(obj->GetLayerId(), kLayer);
        EXPECT_EQ(obj->GetColour(), 0x00336699u);
        EXPECT_EQ(obj->GetReserved(), -7);
        EXPECT_EQ(obj->GetDisplayFlags(), c.display);
        EXPECT_EQ(obj->GetStateFlags(), 0x2Au);
        EXPECT_FALSE(obj->IsSelected());
        EXPECT_EQ(obj->GetModificationCount(), 3);
        EXPECT_EQ(obj->GetNumericId(), c.numericId);
        EXPECT_EQ(obj->GetSheetIndex(), c.sheet);
        EXPECT_EQ(obj->GetParameterList(), nullptr);
    }
}

TEST(CadObject, ReadsItsParameterList)
{
    vcDrawingBytes b;
    b.NewClass("vcCadObject").I32(5).Id(kId).Id(kLayer).U32(0).I32(0).U32(0x82).U32(0x2A).I32(0).I32(-1);
    // The list writes its version, then the count of the parameters that follow, here 2.
    b.NewClass("utParameterList").I32(1).I32(2);
    // After the name comes a type code that decides how the value is stored: 1 is followed by an
    // integer, 3 in the next parameter by a text.
    b.NewClass("utParameter").I32(2).Text("nestNumCopies").I32(1).I32(4);
    // Classes and objects in an archive share one running number. The drawing object takes 1 and
    // 2, the list 3 and 4, so the class utParameter is 5 and the second parameter refers back to
    // it.
    b.OldClass(5).I32(2).Text("Note").I32(3).Text("abc");
    // The sheet index closes a version 5 block, after the parameter list. Without it the read
    // would run out of data.
    b.I32(0);
    const auto obj = Load(b.bytes);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetIntParameter("nestNumCopies", 1, false), 4);
    EXPECT_EQ(obj->GetStringParameter("Note", "", false), "abc");
}

TEST(CadObject, RefusesLaterVersionsComparedUnsigned)
{
    // As an unsigned number -1 is the largest value there is, so it is refused like 6. A signed
    // comparison would accept it as an old version.
    for (const int32_t version : {6, -1}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(LoadError(Block(version, 0, 0).bytes), "vcCadObject::Serialize - wrong version");
    }
}

TEST(CadObject, RefusesTruncatedBlocksAndForeignParameterLists)
{
    auto bytes = Block(5, 0x82, 0x2A).bytes;
    // A version 5 block ends with the 4-byte sheet index, so dropping 3 bytes cuts into that last
    // field and leaves everything before it whole.
    bytes.erase(bytes.end() - 3, bytes.end());
    EXPECT_NE(LoadError(bytes), "no error");

    // A parameter list slot naming a class that is not a parameter list.
    vcDrawingBytes b;
    b.NewClass("vcCadObject").I32(5).Id(kId).Id(kLayer).U32(0).I32(0).U32(0x82).U32(0x2A).I32(0).I32(-1);
    // The class named is a known one, but not the kind the slot takes, so the read must fail on
    // the type and not on an unknown name.
    b.NewClass("vcCadObject");
    EXPECT_NE(LoadError(b.bytes), "no error");
}

TEST(CadObject, CopyAttributesLeavesIdentitySheetAndSelection)
{
    vcCadObject source, target;
    source.SetLayerId(kLayer);
    source.SetColour(5);
    source.SetReserved(9);
    source.SetDisplayFlags(0x02);
    // Stores 0x1E in the source; the copy must arrive as 0x0E, without the selected bit.
    source.SetStateFlags(0x0E | vcCadObject::kStateSelected);
    source.SetModificationCount(11);
    source.SetNumericId(3);
    source.SetSheetIndex(4);
    source.SetIntParameter("a", 1);
    const UUID targetId = target.GetId();
    target.CopyAttributes(&source);
    // A null source must be accepted and leave the values copied just before untouched.
    target.CopyAttributes(nullptr);
    EXPECT_EQ(target.GetId(), targetId);
    EXPECT_EQ(target.GetLayerId(), kLayer);
    EXPECT_EQ(target.GetColour(), 5u);
    EXPECT_EQ(target.GetReserved(), 9);
    EXPECT_EQ(target.GetDisplayFlags(), 0x02u);
    EXPECT_EQ(target.GetStateFlags(), 0x0Eu);
    EXPECT_FALSE(target.IsSelected());
    EXPECT_EQ(target.GetModificationCount(), 11);
    // The numeric id, sheet index and parameter list keep the target's initial values although the
    // source has all three set.
    EXPECT_EQ(target.GetNumericId(), -1);
    EXPECT_EQ(target.GetSheetIndex(), 0);
    EXPECT_EQ(target.GetParameterList(), nullptr);
}

// An object holding a contour, as contour objects do.
class ContourObject : public vcCadObject
{
public:
    ContourObject() { m_contour.AppendLine(gePoint2(0, 0), gePoint2(10, 0)); }
    // The pointer refers to a member, so it stays owned by this object and is valid only as long
    // as the object lives.
    vdContour* GetContour() override { return &m_contour; }

private:
    vdContour m_contour;
};

TEST(CadObject, AddContourCopyTagsTheCopyAndReportsAClearFlag20)
{
    vdContourGroup group;
    bool flag = true;
    vcCadObject plain;
    // Without a contour the call returns false, adds nothing to the group and leaves the flag as
    // it was.
    EXPECT_FALSE(plain.AddContourCopy(&group, 0.01, &flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(group.Count(), 0);

    ContourObject withFlag;
    EXPECT_TRUE(withFlag.AddContourCopy(&group, 0.01, &flag));
    EXPECT_TRUE(flag);
    ContourObject without;
    without.SetStateFlag20(false);
    // The flag pointer may be null; the copy is still added.
    EXPECT_TRUE(without.AddContourCopy(&group, 0.01, nullptr));
    EXPECT_TRUE(without.AddContourCopy(&group, 0.01, &flag));
    // The call can only clear the flag, never set it, so one variable can be passed along a series
    // of objects and ends false if any of them had flag 20 clear.
    EXPECT_FALSE(flag);
    // A later object with the flag never sets it back.
    EXPECT_TRUE(withFlag.AddContourCopy(&group, 0.01, &flag));
    EXPECT_FALSE(flag);
    // Four calls succeeded, in the order with, without, without, with, so the first and last
    // copies both carry the identifier of withFlag.
    ASSERT_EQ(group.Count(), 4);
    EXPECT_EQ(group.GetHead()->GetUUID(), withFlag.GetId());
    EXPECT_EQ(group.GetTail()->GetUUID(), withFlag.GetId());
    EXPECT_NE(group.GetHead(), withFlag.GetContour());
}

TEST(CadObject, ParameterReadsCreateNoList)
{
    vcCadObject obj;
    // The last argument allows a missing parameter to be added with its default, but while the
    // object has no list, even true creates none.
    EXPECT_EQ(obj.GetStringParameter("x", "fallback", true), "fallback");
    EXPECT_EQ(obj.GetDoubleParameter("x", 2.5, true), 2.5);
    EXPECT_FALSE(obj.ParameterExists("x", UTP_STRING));
    EXPECT_EQ(obj.GetParameterList(), nullptr);
    // The first write creates the list.
    obj.SetStringParameter("x", "set");
    ASSERT_NE(obj.GetParameterList(), nullptr);
    EXPECT_EQ(obj.GetStringParameter("x", "fallback", false), "set");
    // With a list, a read may add its default.
    EXPECT_EQ(obj.GetIntParameter("n", 7, true), 7);
    EXPECT_TRUE(obj.ParameterExists("n", UTP_INT));
}

TEST(CadObject, SelectPenFollowsSelectionLayerColourAndTheViewsStyle)
{
    struct Case
    {
        bool selected;
        uint32_t display;
        COLORREF selectionColour;
        bool dotted;
        const char* pen;
    };
    // Display bit 0x80 selects the layer's colour; without it the object's own is used. Selection
    // replaces that colour with the view's, unless the view holds kSelectionOwnColour, when only
    // the line style changes. An unselected object stays solid even if the view asks for dots.
    // Pens are recorded with red in the lowest byte, so RGB(0xAA, 0, 0) reads 0000AA.
    const Case cases[] = {
        {false, 0x82, RGB(255, 0, 0), true, "pen 00FF00 solid"}, // the layer's colour (0x00FF00)
        {false, 0x02, RGB(255, 0, 0), true, "pen 0000AA solid"}, // its own colour
        {true, 0x82, RGB(255, 0, 0), true, "pen 0000FF dotted"}, // the selection colour
        {true, 0x82, vcCadView::kSelectionOwnColour, false, "pen 00FF00 solid"},
        {true, 0x02, vcCadView::kSelectionOwnColour, true, "pen 0000AA dotted"},
    };
    vcCadLayer layer;
    layer.SetColour(RGB(0, 255, 0));
    for (const Case& c : cases) {
        // A new view for each case starts with no pen chosen and no calls recorded, so the
        // comparison below sees this case alone.
        vcRecordingView view;
        view.SetSelectionColour(c.selectionColour);
        view.SetSelectionDotted(c.dotted);
        vcCadObject obj;
        obj.SetColour(RGB(0xAA, 0, 0));
        obj.SetDisplayFlags(c.display);
        obj.SetFlag(vcCadObject::kStateSelected, c.selected);
        obj.SelectPen(&view, &layer);
        obj.SelectPen(&view, &layer); // the same pen again selects nothing
        EXPECT_EQ(view.calls, QStringList{QString::fromLatin1(c.pen)});
    }
}

} // namespace
