// The start-up step that fills the single-line font list: the shipped fonts of the installation's "Fonts"
// folder, replacing what the list held.

#include "app/ui/KorvaneApp.h"
#include "drawing/txtKorvaneFontList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(KorvaneAppSingleLineFontsTest, StartupListsTheShippedFontsAndReplacesTheList)
{
    KorvaneAppHooks hooks;
    txtKorvaneFontList& list = txtKorvaneFontList::Instance();
    hooks.LoadSingleLineFonts(QStringLiteral(KFX_BINARY_DIR "/install/Fonts"));
    EXPECT_EQ(list.GetCount(), 15);
    ASSERT_TRUE(list.FindPath(QStringLiteral("Hershey Roman Simplex")));
    EXPECT_TRUE(list.FindPath(QStringLiteral("Hershey Gothic Italian")));
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    hooks.LoadSingleLineFonts(empty.path());
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
