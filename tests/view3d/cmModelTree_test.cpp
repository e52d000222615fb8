// The component tree: node operations, use counts, the record check, the archives (old versions, the root copy,
// damaged data), and the height combination and preview pictures.
#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utProgressBar.h"
#include "util/utUuid.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/cmModelTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Height queries start from this value where no ground lies below. It is also what a target cell
// holds when no instance wrote to it.
constexpr float kUnset = kComponentUnsetHeight;
// The identity placement measures as this factor, not as exactly 1, so a model of height 2 comes
// out of the tree as 1.9999808. Expected heights are multiplied by it.
constexpr float kIdentityScale = 0.9999904f; // the length of (0.7071, 0.7071)

// The rows are (a, b, c) and (d, e, f), with c and f as the shift: x' = a * x + b * y + c.
// Affine(2, 0, 5, 0, 2, 0) takes (10, 0) to (25, 0).
geMatrix3 Affine(double a, double b, double c, double d, double e, double f)
{
    return geMatrix3(geVector3(a, b, c), geVector3(d, e, f), geVector3(0.0, 0.0, 1.0));
}

// A model of cells x cells unit cells at the origin, every cell `height`.
std::unique_ptr<cmMeshModel> Flat(int cells, float height)
{
    auto m = std::make_unique<cmMeshModel>(cells, cells, double(cells), double(cells));
    m->Fill(height, false);
    return m;
}

// A tree with one record of a flat model and `count` instances of it at the root (identity placement).
struct Fixture
{
    // The tree holds the record and the instances once they are added. The two members below only
    // borrow them, so nothing here deletes them.
    cmModelTree tree;
    cmModelNode* model = nullptr;
    std::vector<cmInstanceNode*> instances;

    explicit Fixture(int count, float height = 2.0f, int cells = 20)
    {
        // The record goes in before the instances, so that the id they name is already known to
        // the tree. release() hands the mesh to the model node.
        model = new cmModelNode(Flat(cells, height).release(), cmObjectNodeProperties::combineMergeHigh, true,
                                QStringLiteral("M"));
        EXPECT_TRUE(tree.AddModelRecord(model));
        for (int i = 0; i < count; ++i) {
            auto* instance = new cmInstanceNode(model->id, nullptr, &tree);
            // Instances lie on the same spot and add up, so a query over n of them gives about n
            // times the height.
            instance->combineMode = cmObjectNodeProperties::combineAdd;
            instance->SetTransform(IdentityMatrix2D(), false);
            EXPECT_TRUE(tree.AddNode(instance, true, nullptr));
            instances.push_back(instance);
        }
        // The box is computed once all nodes are placed. A test that moves an instance afterwards
        // has to call this again before it combines.
        tree.UpdateBoundingBox();
    }
    // The query has to stand between ResolveInstances and ReleaseInstances. The height is kept in
    // a local so that the release can run before it is returned.
    float Height(double x, double y)
    {
        tree.GetRoot().ResolveInstances();
        const float h = tree.GetRoot().GetHeight(gePoint2(x, y), kUnset, nullptr, false, false);
        tree.GetRoot().ReleaseInstances();
        return h;
    }
};

// The archive is closed, and its scope left, before TakeData empties the file, so that nothing
// written is still held back in the archive.
std::vector<uint8_t> Store(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        write(ar);
        ar.Close();
    }
    return file.TakeData();
}

// An exception thrown by the reader passes straight through to the caller; the damage tests rely
// on that.
void Load(const std::vector<uint8_t>& bytes, const std::function<void(fwArchive&)>& read)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    read(ar);
}

// The cmObjectNode part of a record in the layout of an older version, for the readers of old files.
void WriteOldNode(fwArchive& ar, int version, const cmObjectNode& n, COLORREF colour)
{
    // The node is const while the Serialize helpers take a variable they could also read into, so
    // its values are copied to locals first.
    geMatrix3 t = n.transform;
    geMatrix3 inv = n.inverse;
    geBox2 box;
    // The order and the width of these writes are the file layout. The int32_t and float values
    // have to stay as they are, or the reader takes later fields from the wrong bytes.
    ar << int32_t(version) << n.id << false << n.combineMode;
    SerializeMatrix3(t, ar);
    SerializeMatrix3(inv, ar);
    ar.WriteObject(nullptr);
    SerializeBox2(box, ar);
    SerializeBox2(box, ar);
    ar << 1.0f << 0.0f;
    ar.WriteObject(nullptr);
    ar << int32_t(colour) << int32_t(0) << n.scaleFactor;
    gePoint2 ts = n.tiltStart, te = n.tiltEnd, fs, fe;
    ar << n.tiltEnabled << n.tiltAngle;
    SerializePoint2(ts, ar);
    SerializePoint2(te, ar);
    ar << false << 0.5;
    SerializePoint2(fs, ar);
    SerializePoint2(fe, ar);
    ar << n.name << true;
    // A version 7 record ends before this number. The reader then has only the colour to tell the
    // colour mode from.
    if (version >= 8)
        ar << int32_t(0);
}

TEST(cmGroupNode, InsertChildAfterPlacesFirstAfterOrAppends)
{
    struct Case
    {
        const char* after; // "nil", a child's name, or "unknown"
        bool result;
        int position;
    };
    // An unknown id gives false, yet the node is still appended as the fourth child. False
    // therefore does not leave the node with the caller, who must not delete it.
    const Case cases[] = {{"nil", true, 0}, {"A", true, 1}, {"C", true, 3}, {"unknown", false, 3}};
    for (const Case& c : cases) {
        cmGroupNode group;
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(group.AddChild(new cmGroupNode(QString::fromLatin1(name)), true));
        // It stays zeroed for "nil", which puts the node first. For a child's name it takes that
        // child's id, as the ids are made anew for each group.
        UUID after{};
        if (std::strcmp(c.after, "unknown") == 0)
            utUuidCreate(&after);
        else if (std::strcmp(c.after, "nil") != 0)
            for (cmObjectNode* child : group.GetChildren())
                if (child->name == QLatin1String(c.after))
                    after = child->id;
        auto* node = new cmGroupNode(QStringLiteral("N"));
        EXPECT_EQ(group.InsertChildAfter(node, after), c.result) << c.after;
        ASSERT_EQ(group.GetChildren().size(), 4u);
        EXPECT_EQ(group.GetChildren()[size_t(c.position)], node) << c.after;
        EXPECT_EQ(node->parent, &group);
    }
}

// A refused node stays with its caller. That is why nodes on the stack can be offered here: a
// group that took one would later delete an object that was not made with new.
TEST(cmGroupNode, RefusesNodesWithAParentPlaceholdersAndItsOwnAncestors)
{
    cmGroupNode outer;
    auto* inner = new cmGroupNode;
    ASSERT_TRUE(outer.AddChild(inner, true));
    EXPECT_FALSE(outer.AddChild(inner, true));
    // A model node made without a mesh counts as a placeholder.
    cmModelNode placeholder(nullptr, 2, false, QString());
    EXPECT_TRUE(placeholder.placeholder);
    EXPECT_FALSE(outer.AddChild(&placeholder, true));
    // Accepting this would close a loop, outer holding inner and inner holding outer, and a walk
    // down the tree would not end.
    EXPECT_FALSE(inner->AddChild(&outer, true));
    EXPECT_FALSE(outer.AddChild(nullptr, true));
    cmModelTree tree;
    // This root is no ancestor of inner, so it is not the loop rule that refuses it.
    EXPECT_FALSE(inner->AddChild(&tree.GetRoot(), true));
}

// False covers two outcomes. A known mode that the node cannot use puts it back to 0, while an
// unknown number such as 7 leaves the mode as it was.
TEST(cmObjectNode, ColourModesTextureAndGroupOnly)
{
    cmModelNode model(Flat(4, 1.0f).release(), 2, true, QString());
    EXPECT_FALSE(model.SetColourMode(2));
    EXPECT_EQ(model.colourMode, 0);
    // Mode 1 is set first so that the fall back to 0 on the next call can be seen.
    ASSERT_TRUE(model.SetColourMode(1));
    EXPECT_FALSE(model.SetColourMode(3));
    EXPECT_EQ(model.colourMode, 0);
    model.SetColourMode(1);
    EXPECT_FALSE(model.SetColourMode(7));
    EXPECT_EQ(model.colourMode, 1);
    cmGroupNode group;
    EXPECT_TRUE(group.SetColourMode(3));
    EXPECT_FALSE(group.SetColourMode(2)); // an empty group has no texture
    EXPECT_EQ(group.colourMode, 0);
}

TEST(cmObjectNode, TransformScaleTiltAndFadeLimits)
{
    cmObjectNode node;
    node.SetTransform(IdentityMatrix2D(), false);
    EXPECT_FLOAT_EQ(node.scaleFactor, kIdentityScale);
    // An angle over the limit is cut to 80 and the call still succeeds, just as a fade amount of
    // 1.5 is cut to 1 below.
    EXPECT_TRUE(node.SetTilt(gePoint2(0, 0), gePoint2(10, 0), 95.0));
    EXPECT_EQ(node.tiltAngle, 80.0);
    EXPECT_TRUE(node.SetTilt(gePoint2(0, 0), gePoint2(10, 0), 20.0));
    EXPECT_TRUE(node.SetFade(gePoint2(0, 0), gePoint2(0, 10), 1.5));
    EXPECT_EQ(node.fadeAmount, 1.0);
    // Points 0.000001 apart give no usable direction, so the call fails.
    EXPECT_FALSE(node.SetTilt(gePoint2(1, 1), gePoint2(1, 1.000001), 10.0));
    // The start is a default-made point and is refused, whereas an explicit (0, 0) was accepted
    // above.
    EXPECT_FALSE(node.SetFade(gePoint2(), gePoint2(1, 1), 0.5));
    // Doubling the scale doubles the tilt angle in degrees, from 20 to 40. The sine is not what
    // gets doubled, which would give about 43.2.
    node.SetTransform(Affine(2, 0, 5, 0, 2, 0), false);
    EXPECT_NEAR(node.tiltAngle, 40.0, 1e-4);
    // The stored points stay in own coordinates; the planes follow the placement.
    EXPECT_DOUBLE_EQ(node.tiltEnd.x, 10.0);
    gePoint2 a, b;
    // GetTilt returns placed points: x' = 2 * x + 5 takes 0 to 5 and 10 to 25.
    node.GetTilt(a, b, nullptr);
    EXPECT_DOUBLE_EQ(a.x, 5.0);
    EXPECT_DOUBLE_EQ(b.x, 25.0);
    node.SetBaseHeight(3.0f);
    EXPECT_FLOAT_EQ(node.GetBaseHeight(), 3.0f);
}

TEST(cmModelTree, UseCountsFollowTheInstancesAndTheLastOneTakesTheRecord)
{
    Fixture f(2);
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 2);
    // DetachNode hands the node over to the caller, who deletes it. Once both are done the record
    // has one use less.
    delete f.tree.DetachNode(f.instances[0]->id);
    ASSERT_NE(f.tree.FindRecord(f.model->id), nullptr);
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 1);
    delete f.tree.DetachNode(f.instances[1]->id);
    EXPECT_EQ(f.tree.FindRecord(f.model->id), nullptr);
    EXPECT_TRUE(f.tree.GetRecords().empty());
}

TEST(cmModelTree, CloneOfAGroupCopiesItsInstancesWithOneMoreUseEach)
{
    // A record that no instance has used yet stays in the tree. Only the loss of its last instance
    // removes it.
    Fixture f(0);
    auto* group = new cmGroupNode(QStringLiteral("G"));
    ASSERT_TRUE(f.tree.AddNode(group, true, nullptr));
    // The third argument names the group to put the node in; a null pointer stands for the root.
    ASSERT_TRUE(f.tree.AddNode(new cmInstanceNode(f.model->id, nullptr, &f.tree), true, &group->id));
    std::unique_ptr<cmObjectNode> copy = group->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, group->id);
    EXPECT_EQ(copy->name, QStringLiteral("G"));
    ASSERT_EQ(static_cast<cmGroupNode*>(copy.get())->GetChildren().size(), 1u);
    // The count rises with the cloning itself, before the copy is part of the tree.
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 2);
    ASSERT_TRUE(f.tree.AddNode(copy.release(), true, nullptr));
    // Both instances sit inside groups, so the search has to go below the root's own children.
    // Removing the second one takes the record along.
    EXPECT_EQ(f.tree.DeleteInstancesOf(f.model->id), 2);
    EXPECT_TRUE(f.tree.GetRecords().empty());
}

// False means that something was wrong, even if it has been mended. With two faults it takes three
// calls: the first mends the parent, the second sets the count from 5 to 2, the third finds
// nothing.
TEST(cmModelTree, ValidateRecordsMendsParentsAndCountsAndRefusesModelNodesInTheTree)
{
    Fixture f(2);
    f.tree.FindRecord(f.model->id)->useCount = 5;
    f.instances[1]->parent = nullptr;
    EXPECT_FALSE(f.tree.ValidateRecords());
    EXPECT_EQ(f.instances[1]->parent, &f.tree.GetRoot());
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 5); // compared only after a sound walk
    EXPECT_FALSE(f.tree.ValidateRecords());
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 2);
    EXPECT_TRUE(f.tree.ValidateRecords());

    // AddNode takes a model node, but the check does not accept one in the tree and does not
    // remove it. The walk stays unsound, so the wrong count of 7 is left alone.
    auto* stray = new cmModelNode(Flat(2, 1.0f).release(), 2, true, QString());
    ASSERT_TRUE(f.tree.AddNode(stray, true, nullptr));
    f.tree.FindRecord(f.model->id)->useCount = 7;
    EXPECT_FALSE(f.tree.ValidateRecords());
    EXPECT_EQ(f.tree.FindRecord(f.model->id)->useCount, 7);
    delete f.tree.DetachNode(stray->id);
}

TEST(cmModelTree, ArchiveRoundTripWritesTheRootCopyAndReadsItAway)
{
    Fixture f(3);
    f.instances[1]->SetTilt(gePoint2(0, 0), gePoint2(10, 0), 30.0);
    f.instances[1]->tiltEnabled = true;
    f.instances[2]->name = QStringLiteral("third");
    const std::vector<uint8_t> bytes = Store([&](fwArchive& ar) { f.tree.Serialize(ar); });
    // The root's id appears inline and once more in the copy its first child's parent reference carries.
    uint8_t rootId[16];
    fwGuidToBytes(f.tree.GetRoot().id, rootId);
    int copies = 0;
    // The archive does not align its fields, so the id is looked for at every byte. Writing the
    // limit as i + 16 keeps the unsigned size from wrapping on short data.
    for (size_t i = 0; i + 16 <= bytes.size(); ++i)
        copies += std::memcmp(bytes.data() + i, rootId, 16) == 0;
    // There are three children but only one copy: the second and third add no further bytes of the
    // root's id.
    EXPECT_EQ(copies, 2);

    cmModelTree back;
    Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); });
    const auto& children = back.GetRoot().GetChildren();
    ASSERT_EQ(children.size(), 3u);
    for (cmObjectNode* child : children) {
        // The parent has to be the live root of the new tree. A child left pointing at the copy
        // from the file would fail here.
        EXPECT_EQ(child->parent, &back.GetRoot());
        EXPECT_EQ(child->parentId, back.GetRoot().id);
    }
    EXPECT_EQ(back.GetRoot().colourMode, 3);
    EXPECT_EQ(children[2]->name, QStringLiteral("third"));
    EXPECT_NEAR(children[1]->tiltAngle, 30.0, 1e-9);
    EXPECT_TRUE(children[1]->IsTiltActive());
    ASSERT_EQ(back.GetRecords().size(), 1u);
    EXPECT_EQ(back.GetRecords()[0]->useCount, 3);
    EXPECT_TRUE(back.ValidateRecords());
    back.UpdateBoundingBox();
    back.GetRoot().ResolveInstances();
    // The tilt of the second instance is part of this sum, so the expected value is asked of the
    // source tree and not worked out by hand.
    EXPECT_FLOAT_EQ(back.GetRoot().GetHeight(gePoint2(5, 5), kUnset, nullptr, false, false),
                    f.Height(5, 5)); // three instances added up
    back.GetRoot().ReleaseInstances();
}

TEST(cmObjectNode, OldVersionsDeriveColourModeAndConvertTheTiltAngle)
{
    struct Case
    {
        int version;
        COLORREF colour;
        int colourMode;
        COLORREF colourRead;
    };
    // In version 7 the "no colour" value reads as mode 0 with the default colour, and a real
    // colour reads as mode 1 and is kept.
    const Case cases[] = {{7, cmObjectNodeProperties::kNoColour, 0, cmObjectNodeProperties::kDefaultColour},
                          {7, RGB(10, 20, 30), 1, RGB(10, 20, 30)}};
    for (const Case& c : cases) {
        cmObjectNode source;
        const auto bytes = Store([&](fwArchive& ar) { WriteOldNode(ar, c.version, source, c.colour); });
        cmObjectNode read;
        Load(bytes, [&](fwArchive& ar) { read.Serialize(ar); });
        EXPECT_EQ(read.colourMode, c.colourMode);
        EXPECT_EQ(read.colour, c.colourRead);
        EXPECT_EQ(read.id, source.id);
    }
    // Version 8 kept the placed angle: 30 degrees under a scale of 2 reads as asin(sin 30 / 2).
    cmObjectNode source;
    source.SetTransform(Affine(2, 0, 0, 0, 2, 0), false);
    // The tilt fields are set directly, since the record must hold the angle as version 8 stored
    // it, for the placed node.
    source.tiltEnabled = true;
    source.tiltAngle = 30.0;
    source.tiltStart = gePoint2(0, 0);
    source.tiltEnd = gePoint2(5, 0); // 10 units apart once placed
    const auto bytes = Store([&](fwArchive& ar) { WriteOldNode(ar, 8, source, RGB(1, 2, 3)); });
    cmObjectNode read;
    Load(bytes, [&](fwArchive& ar) { read.Serialize(ar); });
    // sin 30 = 0.5, halved to 0.25, gives about 14.4775 degrees. The factor 2 is that of the tilt
    // points, 5 apart and 10 once placed. The tolerance of 1e-9 leaves no room for a scale that is
    // off like kIdentityScale.
    EXPECT_NEAR(read.tiltAngle, std::asin(std::sin(30.0 * M_PI / 180.0) / 2.0) * 180.0 / M_PI, 1e-9);
    EXPECT_TRUE(read.IsTiltActive());
}

TEST(cmModelTree, DamagedArchivesThrowTheClassTextAndLeaveNothingBehind)
{
    Fixture f(2);
    const std::vector<uint8_t> good = Store([&](fwArchive& ar) { f.tree.Serialize(ar); });
    // Every truncation fails cleanly (leaks and double deletes would show under the sanitizers).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        cmModelTree back;
        std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        EXPECT_THROW(Load(part, [&](fwArchive& ar) { back.Serialize(ar); }), fwException) << cut;
        // A failed load must take back both the nodes and the records it had already read.
        EXPECT_TRUE(back.IsEmpty());
        EXPECT_TRUE(back.GetRecords().empty());
    }
    struct Case
    {
        std::function<void(fwArchive&)> write;
        const char* text;
    };
    cmGroupNode group;
    auto* child = new cmGroupNode;
    group.AddChild(child, true);
    const Case cases[] = {
        {[](fwArchive& ar) { ar << int32_t(3); }, "cmModelTree::Serialize - wrong version"},
        {[&](fwArchive& ar) {
             // The root is sound, so reading gets as far as the count. The expected text shows
             // that the number itself is refused, before the data runs out while records are read.
             ar << int32_t(2);
             f.tree.GetRoot().Serialize(ar);
             ar << int32_t(1000000);
         },
         "cmModelTree::Serialize - wrong record count"},
        // A group that lists one child twice.
        {[&](fwArchive& ar) {
             ar << int32_t(2);
             cmGroupNode root;
             // This root is written by hand because AddChild refuses a node that already has a
             // parent, so no real group could list a child twice. The fields follow the same order
             // as in WriteOldNode.
             ar << int32_t(9);
             geMatrix3 m = IdentityMatrix2D();
             geBox2 b;
             gePoint2 p;
             ar << root.id << false << int32_t(0);
             SerializeMatrix3(m, ar);
             SerializeMatrix3(m, ar);
             ar.WriteObject(nullptr);
             SerializeBox2(b, ar);
             SerializeBox2(b, ar);
             ar << 1.0f << 0.0f;
             ar.WriteObject(nullptr);
             ar << int32_t(0) << int32_t(0) << 1.0f << false << 0.0;
             SerializePoint2(p, ar);
             SerializePoint2(p, ar);
             ar << false << 0.5;
             SerializePoint2(p, ar);
             SerializePoint2(p, ar);
             ar << QStringLiteral("root") << true << int32_t(3);
             // The second number is the child count and has to match the two WriteObject calls
             // below.
             ar << int32_t(3) << int32_t(2);
             ar.WriteObject(child);
             // Writing the same pointer again makes both entries one object when read. Left in the
             // tree, it would be deleted twice.
             ar.WriteObject(child);
             ar << false << int32_t(0);
         },
         "cmModelTree::Serialize - damaged tree"},
    };
    for (const Case& c : cases) {
        cmModelTree back;
        try {
            Load(Store(c.write), [&](fwArchive& ar) { back.Serialize(ar); });
            // Reached only if the load did not throw; the catch below then compares the text, so
            // that failing for another reason does not pass.
            ADD_FAILURE() << c.text;
        } catch (const fwException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_TRUE(back.IsEmpty());
    }
}

TEST(cmObjectNode, AReadNodeDropsTheParentCopyItsFileCarried)
{
    Fixture f(1);
    // The instance has a parent, so writing it alone also writes a copy of the root. The reader
    // has to drop that copy without leaving a pointer to it.
    const auto bytes = Store([&](fwArchive& ar) { ar.WriteObject(f.instances[0]); });
    std::unique_ptr<cmObjectNode> node;
    Load(bytes, [&](fwArchive& ar) { node.reset(ar.ReadObjectOf<cmObjectNode>()); });
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent, nullptr);
    // The id of the model is kept even though the node belongs to no tree after reading.
    EXPECT_EQ(static_cast<cmInstanceNode*>(node.get())->GetReferencedId(), f.model->id);
}

TEST(cmModelTree, CombinationFoldsTheInstanceByModeAndFade)
{
    struct Case
    {
        int mode;
        double fadeAmount; // < 0: no fade
        double x;
        float expected; // times 2 x 0.9999904; NaN for unset
    };
    const float u = NAN;
    // Unset ground counts as 0 for modes 0 and 1, giving +2 and -2, while mode 4 leaves it unset.
    // The fade multiplies by 1 - amount * t, where t runs from 0 to 1 over x 0 to 10 and stays at
    // 1 beyond: amount 1 at x 5 gives 0.5, at x 12 gives 0. A height faded to 0 is still a height,
    // not unset; x 25 lies outside the 20-unit model.
    const Case cases[] = {
        {0, -1, 5, 1.0f},  {1, -1, 5, -1.0f},  {4, -1, 5, u},      {0, 1.0, 0, 1.0f},
        {0, 1.0, 5, 0.5f}, {0, 1.0, 12, 0.0f}, {0, 0.5, 10, 0.5f}, {0, -1, 25, u},
    };
    for (const Case& c : cases) {
        Fixture f(1);
        cmInstanceNode* inst = f.instances[0];
        inst->combineMode = c.mode;
        if (c.fadeAmount >= 0) {
            ASSERT_TRUE(inst->SetFade(gePoint2(0, 0), gePoint2(10, 0), c.fadeAmount));
            // SetFade only stores the line and the amount; the fade has to be switched on
            // separately.
            inst->SetFadeEnabled(true);
        }
        // Cells of 1 unit let the x of a case serve as the column index. The target reaches 10
        // units past the model, so that column 29 shows what stays untouched.
        cmMeshModel target(30, 20, 30.0, 20.0);
        ASSERT_TRUE(f.tree.CombineIntoModel(&target, nullptr, false, nullptr));
        const float h = target.GetHeight(int(c.x), 3);
        if (std::isnan(c.expected))
            EXPECT_EQ(h, kUnset) << c.mode << " " << c.x;
        else
            EXPECT_NEAR(h, c.expected * 2.0f * kIdentityScale, 1e-5) << c.mode << " " << c.x;
        EXPECT_EQ(target.GetHeight(29, 3), kUnset);
    }
}

TEST(cmModelTree, CombinationInThreadsMatchesPointQueriesAndReportsFromTheCallerOnly)
{
    Fixture f(2, 1.5f, 40);
    // A turn without scaling, as 0.8 and 0.6 give a length of 1, shifted by (30, 5) so that the
    // two models overlap only in part.
    f.instances[1]->SetTransform(Affine(0.8, -0.6, 30, 0.6, 0.8, 5), false);
    f.instances[1]->combineMode = cmObjectNodeProperties::combineMergeHigh;
    ASSERT_TRUE(f.instances[1]->SetTilt(gePoint2(30, 5), gePoint2(40, 10), 25.0));
    f.instances[1]->SetTiltEnabled(true);
    f.tree.UpdateBoundingBox();
    // The calls go into a plain vector without a lock. This works only as long as the reports come
    // from one thread, the condition that sameThread records.
    class Recorder : public utProgressBar
    {
    public:
        bool SetProgress(int percent) override
        {
            calls.push_back(percent);
            sameThread = sameThread && std::this_thread::get_id() == caller;
            return true;
        }
        bool Step() override { return true; }
        bool IsCancelled() override { return false; }
        bool SetText(const QString&, bool) override { return true; }
        std::vector<int> calls;
        std::thread::id caller = std::this_thread::get_id();
        bool sameThread = true;
    } progress;
    // Cells are 0.5 in both directions. The odd number of rows does not divide evenly.
    cmMeshModel target(90, 83, 45.0, 41.5);
    target.SetOffset(-2.0, -3.0, 0.0);
    target.Fill(0.25f, false);
    // The combination resolves the instances itself, whereas the point queries below have to do so
    // on their own.
    ASSERT_TRUE(f.tree.CombineIntoModel(&target, nullptr, false, &progress));
    for (int iy = 0; iy < 83; iy += 7)
        for (int ix = 0; ix < 90; ix += 5) {
            // A cell stands at offset + index * size, not at its centre: ix 5 is at x 0.5. With
            // cells of 0.5 these positions are exact in float, so the heights can be compared for
            // equality.
            const float x = -2.0f + float(ix) * target.GetCellSizeX();
            const float y = -3.0f + float(iy) * target.GetCellSizeY();
            f.tree.GetRoot().ResolveInstances();
            // The start value has to be the 0.25 the target was filled with, as the instances are
            // combined onto that ground.
            const float h = f.tree.GetRoot().GetHeight(gePoint2(x, y), 0.25f, nullptr, false, false);
            f.tree.GetRoot().ReleaseInstances();
            EXPECT_EQ(target.GetHeight(ix, iy), h) << ix << " " << iy;
        }
    float lo = 0, hi = 0;
    ASSERT_TRUE(target.GetZRange(lo, hi)); // the range was recomputed after the writes
    // A range left over from the fill would end at 0.25.
    EXPECT_GT(hi, 1.5f);
    EXPECT_TRUE(progress.sameThread);
    ASSERT_GE(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls.front(), 0);
    EXPECT_EQ(progress.calls.back(), 100);
}

TEST(cmModelTree, CombinationRefusalsHiddenModelsAndSelectedOnly)
{
    Fixture f(1);
    cmMeshModel noTiles;
    EXPECT_FALSE(f.tree.CombineIntoModel(&noTiles, nullptr, false, nullptr));
    EXPECT_FALSE(f.tree.CombineIntoModel(nullptr, nullptr, false, nullptr));
    cmMeshModel far(10, 10, 10.0, 10.0);
    far.SetOffset(500.0, 500.0, 0.0);
    // A target that does not meet the tree's box is refused, unlike one where nothing is selected
    // or visible: there the call succeeds and changes no cell.
    EXPECT_FALSE(f.tree.CombineIntoModel(&far, nullptr, false, nullptr));

    cmMeshModel target(20, 20, 20.0, 20.0);
    target.Fill(1.0f, false);
    EXPECT_TRUE(f.tree.CombineIntoModel(&target, nullptr, /*selectedOnly=*/true, nullptr));
    EXPECT_EQ(target.GetHeight(5, 5), 1.0f);

    // Visibility is set on the shared model, so it takes effect on the instances that refer to it.
    f.model->SetVisible(false);
    cmMeshModel unset(20, 20, 20.0, 20.0);
    EXPECT_TRUE(f.tree.CombineIntoModel(&unset, nullptr, false, nullptr));
    EXPECT_EQ(unset.GetHeight(5, 5), kUnset);
    // The preview still shows the hidden model.
    geBox2 box;
    std::unique_ptr<QImage> image = f.instances[0]->CreatePreviewImage(400, box, 0);
    ASSERT_TRUE(image);
    // A flat model has no height range to spread, so its pixels get one fixed index.
    EXPECT_EQ(image->pixelIndex(3, 3), 100); // flat
}

TEST(cmObjectNode, PreviewSpreadsTheHeightsOverIndexesFiveTo250)
{
    cmModelTree tree;
    // Heights 0 to 245 span 245 units, as many as the steps from index 5 to 250, so a height h
    // should land on index 5 + h.
    auto ramp = std::make_unique<cmMeshModel>(246, 10, 246.0, 10.0);
    for (int ix = 0; ix < 246; ++ix)
        for (int iy = 0; iy < 10; ++iy)
            ramp->SetHeight(ix, iy, float(ix));
    auto* model = new cmModelNode(ramp.release(), 2, true, QString());
    ASSERT_TRUE(tree.AddModelRecord(model));
    auto* inst = new cmInstanceNode(model->id, nullptr, &tree);
    ASSERT_TRUE(tree.AddNode(inst, true, nullptr));
    tree.UpdateBoundingBox();
    geBox2 box;
    // The model's scale of 0.9999904 is taken out, so that the heights run 0 to 245.
    inst->zScale = 1.0f / kIdentityScale;
    std::unique_ptr<QImage> image = inst->CreatePreviewImage(2460, box, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_Indexed8);
    // Index 0 is fully transparent and marks pixels outside the model, which is why the heights
    // start at 5.
    EXPECT_EQ(image->color(0), qRgba(0, 255, 0, 0));
    EXPECT_EQ(image->color(7), qRgb(7, 7, 7));
    // Image rows run from the top down, so the model's lowest row is near the end.
    const int bottom = image->height() - 1 - 2; // the lowest row inside the border
    EXPECT_EQ(image->pixelIndex(2, bottom), 5);
    EXPECT_EQ(image->pixelIndex(0, bottom), 0); // the border is outside the model
    int highest = 0;
    // The whole row is searched, since the column in which the highest cell lands depends on how
    // the pixels fall on the grid.
    for (int i = 0; i < image->width(); ++i)
        highest = std::max(highest, image->pixelIndex(i, bottom));
    EXPECT_EQ(highest, 250);
    // The returned box includes the border of 2 pixels, so it reaches past the model on both
    // sides.
    EXPECT_LT(box.MinX(), 0.0);
    EXPECT_GT(box.MaxX(), 245.0);
}

} // namespace
