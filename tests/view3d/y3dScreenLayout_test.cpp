/*
 * Checks a monitor layout through three representations: its bar-separated text, its archive bytes
 * and its profile entry. The tests start from a two-monitor layout, write it out, read the result
 * into another object and compare the two with Equals. Equals leaves the bounds out, so they are
 * compared separately where a representation carries or drops them.
 */
#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"
#include "view3d/y3dScreenLayout.h"

#include <gtest/gtest.h>

namespace {

y3dScreenLayout TwoMonitors()
{
    y3dScreenLayout l;
    l.AddMonitor({0, 0, 1920, 1080});
    l.AddMonitor({1920, 0, 3840, 1080});
    return l;
}

TEST(y3dScreenLayout, TextForm)
{
    const y3dScreenLayout l = TwoMonitors();
    // Version 1, count 2, the bounds, then one field per monitor, each closed by a bar. The bounds
    // are the union of both rectangles, built up by AddMonitor.
    EXPECT_EQ(l.ToText(), QStringLiteral("1|2|0 0 3840 1080|0 0 1920 1080|1920 0 3840 1080|"));
    y3dScreenLayout back;
    ASSERT_TRUE(back.FromText(l.ToText()));
    EXPECT_TRUE(back.Equals(l));
    EXPECT_EQ(back.GetBounds(), (y3dScreenLayout::Rect{0, 0, 3840, 1080}));
    // Version 0, negative coordinates and a missing last bar are all accepted.
    EXPECT_TRUE(back.FromText(QStringLiteral("0|1|-10 -20 30 40|-10 -20 30 40")));
}

TEST(y3dScreenLayout, MalformedTextsAreRefused)
{
    struct Case
    {
        const char* text;
        // Monitors left in the layout after the refusal. Reading is not rolled back: with a count
        // of 2 and a bad second monitor, the first one stays.
        int monitorsRead;
    };
    const Case cases[] = {
        {"", 0},
        {"2|1|0 0 1 1|0 0 1 1|", 0},    // version 2
        {"1|0|0 0 1 1|", 0},            // count 0
        {"1|100|0 0 1 1|", 0},          // count 100
        {"1|1|0 0 1|0 0 1 1|", 0},      // three numbers in the bounds
        {"|1|0 0 1 1|0 0 1 1|", 0},     // empty version
        {"1|2|0 0 2 1|0 0 1 1|", 1},    // a monitor missing
        {"1|2|0 0 2 1|0 0 1 1||", 1},   // an empty monitor
        {"1|2|0 0 2 1|0 0 1 1|x 1|", 1} // a malformed monitor
    };
    for (const Case& c : cases) {
        y3dScreenLayout l;
        EXPECT_FALSE(l.FromText(QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(int(l.GetMonitors().size()), c.monitorsRead) << c.text;
    }
}

TEST(y3dScreenLayout, EqualityIsOrderSensitiveAndIgnoresBounds)
{
    y3dScreenLayout swapped;
    swapped.AddMonitor({1920, 0, 3840, 1080});
    swapped.AddMonitor({0, 0, 1920, 1080});
    EXPECT_FALSE(TwoMonitors().Equals(swapped));
    y3dScreenLayout fewer;
    fewer.AddMonitor({0, 0, 1920, 1080});
    EXPECT_FALSE(TwoMonitors().Equals(fewer));
}

TEST(y3dScreenLayout, ArchiveKeepsMonitorsButNotBounds)
{
    y3dScreenLayout l = TwoMonitors();
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { l.Serialize(ar); });
    // Version and count take 4 bytes each and a monitor four 4-byte numbers: 8 + 32 = 40, with no
    // room for bounds.
    EXPECT_EQ(bytes.size(), 8u + 2 * 16);
    y3dScreenLayout back;
    // Loading must replace this monitor, not append to it, and must also clear the bounds it set.
    back.AddMonitor({5, 5, 6, 6});
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back.Equals(l));
    EXPECT_EQ(back.GetBounds(), y3dScreenLayout::Rect());

    auto bad = bytes;
    bad[0] = 2;
    EXPECT_THROW(kfxArchiveBytes::Load(bad, [&](fwArchive& ar) { back.Serialize(ar); }), fwTextException);
    // EXPECT_THROW does not show the text, so the load is repeated to read it.
    try {
        kfxArchiveBytes::Load(bad, [&](fwArchive& ar) { back.Serialize(ar); });
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "y3dScreenLayout::Serialize - wrong version");
    }
    // A count beyond the bytes is an archive error, not an allocation.
    auto huge = bytes;
    // Bytes 4 to 7 are the count, low byte first. 0x7FFFFFFF is still positive, so a test for a
    // negative count would not stop it.
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;
    EXPECT_THROW(kfxArchiveBytes::Load(huge, [&](fwArchive& ar) { back.Serialize(ar); }), fwException);
}

TEST(y3dScreenLayout, Profile)
{
    const y3dScreenLayout l = TwoMonitors();
    EXPECT_FALSE(l.SaveToProfile(QString(), QStringLiteral("ScreenLayout")));
    EXPECT_FALSE(l.SaveToProfile(QStringLiteral("Layout"), QString()));
    ASSERT_TRUE(l.SaveToProfile(QStringLiteral("Layout"), QStringLiteral("ScreenLayout")));
    y3dScreenLayout back;
    EXPECT_TRUE(back.LoadFromProfile(QStringLiteral("Layout"), QStringLiteral("ScreenLayout")));
    EXPECT_TRUE(back.Equals(l));
    y3dScreenLayout none;
    EXPECT_FALSE(none.LoadFromProfile(QStringLiteral("Layout"), QStringLiteral("Missing")));
}

} // namespace
