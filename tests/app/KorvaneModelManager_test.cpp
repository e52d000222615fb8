// The model manager's archive versions and its update lock.
#include "app/KorvaneModelManager.h"
#include "app/KorvaneModelUpdateLock.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmModelNode.h"
#include "view3d/rlfDrawableRelief.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the given writer on a storing archive over a memory file and returns the bytes. The archive
// is closed before the data is taken from the file.
std::vector<uint8_t> Store(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    write(ar);
    ar.Close();
    return file.TakeData();
}

// The counterpart of Store. What Serialize throws passes straight through to the caller, which the
// refused version in the first test relies on.
void Load(const std::vector<uint8_t>& bytes, KorvaneModelManager& manager)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    manager.Serialize(ar);
}

// Streams of older versions are put together by hand, since the manager itself writes just its
// current layout: the tree, the version number, two model objects and, for version 2 here, a
// counted list of records.
TEST(KorvaneModelManager, ReadsEveryVersionUpToFiveAndRefusesNewer)
{
    cmModelTree empty;
    auto record = std::make_unique<kmmObjectNode>(
        new cmModelNode(new cmMeshModel(4, 4, 4.0, 4.0), 0, /*ownsModel=*/true, QStringLiteral("kept")));
    rlfDrawableRelief relief(8, 6, 8.0, 6.0);
    struct Case
    {
        int version;
        bool withRecord;
        const char* error;
    };
    // Version 6 must throw while being read; the other three must load.
    const Case cases[] = {{1, false, nullptr}, {2, true, nullptr}, {3, false, nullptr}, {6, false, "wrong version"}};
    for (const Case& c : cases) {
        const auto bytes = Store([&](fwArchive& ar) {
            empty.Serialize(ar);
            ar << int32_t(c.version);
            ar.WriteObject(&relief);
            ar.WriteObject(nullptr);
            if (c.withRecord) {
                ar << int32_t(1);
                ar.WriteObject(record.get());
            }
        });
        KorvaneModelManager manager;
        if (c.error) {
            EXPECT_THROW(Load(bytes, manager), fwTextException) << c.version;
            continue;
        }
        Load(bytes, manager);
        ASSERT_NE(manager.GetCompositeModel(), nullptr) << c.version;
        EXPECT_EQ(manager.GetCompositeModel()->GetCellsX(), 8);
        // The second object of the stream was written as null, so no working model comes back. The
        // colour and the texture name are not in these streams, so the values below are those of a
        // new manager.
        EXPECT_EQ(manager.PeekWorkingModel(), nullptr);
        EXPECT_EQ(manager.GetMaterialColour(), RGB(200, 200, 20));
        EXPECT_TRUE(manager.GetMaterialTextureName().isEmpty());
        EXPECT_EQ(manager.GetRecords().size(), c.withRecord ? 1u : 0u) << c.version;
    }

    // Version 5 round trip.
    KorvaneModelManager manager;
    manager.SetCompositeBaseZ(2.5);
    manager.SetMaterialTextureName(QStringLiteral("Madeira"));
    manager.SetMaterialColour(RGB(1, 2, 3));
    const auto bytes = Store([&](fwArchive& ar) { manager.Serialize(ar); });
    KorvaneModelManager back;
    Load(bytes, back);
    EXPECT_EQ(back.GetCompositeBaseZ(), 2.5);
    EXPECT_EQ(back.GetMaterialTextureName(), QStringLiteral("Madeira"));
    EXPECT_EQ(back.GetMaterialColour(), RGB(1, 2, 3));
}

// UpdateCompositeModel answers true while a lock merely notes the request, and false when it runs
// here without a document. The return value therefore tells the two apart.
TEST(KorvaneModelUpdateLock, NestedLocksRebuildOnceWhenTheOuterOneGoes)
{
    KorvaneModelManager manager; // no document: a rebuild that runs answers false
    {
        KorvaneModelUpdateLock outer(&manager, false, false);
        EXPECT_TRUE(manager.IsSuspended());
        {
            KorvaneModelUpdateLock inner(&manager, false, false);
            EXPECT_TRUE(manager.UpdateCompositeModel(false, false)); // only noted
            EXPECT_TRUE(manager.IsRebuildPending());
            // Release answers true just for the call that lifts the last lock: false here, true
            // for the outer lock, false again when that one is released twice.
            EXPECT_FALSE(inner.Release());
            EXPECT_TRUE(manager.IsSuspended());
        }
        // The inner lock's destructor has run by now, after its explicit Release. The outer lock
        // must still hold the rebuild back.
        EXPECT_TRUE(manager.IsRebuildPending());
        EXPECT_TRUE(outer.Release());
        EXPECT_FALSE(outer.Release());
        EXPECT_FALSE(manager.IsSuspended());
        EXPECT_FALSE(manager.IsRebuildPending());
    }
    EXPECT_FALSE(manager.UpdateCompositeModel(false, false));
}

} // namespace
