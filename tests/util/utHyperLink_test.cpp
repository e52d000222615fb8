/*
 * Checks which addresses are handed to the desktop and which are turned down with an error code,
 * and how the link widget looks before, during and after a hover or click. The opener is replaced
 * for the whole program by a recorder, so no browser or mail program starts, and a click on the
 * widget reaches the same opener as a direct GotoURL call. Messages and sounds land in recording
 * sinks that are installed through scope objects. The widget tests show their window and let its
 * events run before they send mouse input.
 */
#include "util/ui/utHyperLink.h"

#include "util/utMessageSink.h"
#include "util/utSoundSink.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace {
// Records the addresses opened, answering as told.
struct Opener
{
    std::vector<QUrl> opened;
    bool answer = true;
    Opener()
    {
        // The lambda keeps a pointer to this object, so an Opener must stay where it was built,
        // and the destructor has to take the function away before the object is gone.
        utHyperLink::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return answer;
        });
    }
    ~Opener() { utHyperLink::SetUrlOpener(nullptr); }
};
} // namespace

TEST(HyperLink, OpensOnlyWebMailAndFileAddresses)
{
    Opener opener;
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/index.htm");
    // The file has to exist for its path to be opened; missing.htm in the same folder gives 2.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case
    {
        QString address;
        int result;
        QString opened; // the URL handed to the desktop, empty when nothing was opened
    };
    const Case cases[] = {
        {QStringLiteral("https://www.example.com/a?b=1"), 33, QStringLiteral("https://www.example.com/a?b=1")},
        {QStringLiteral("http://example.com"), 33, QStringLiteral("http://example.com")},
        {QStringLiteral("www.example.com/forum"), 33, QStringLiteral("http://www.example.com/forum")},
        {QStringLiteral("mailto:support@example.com"), 33, QStringLiteral("mailto:support@example.com")},
        {file, 33, QUrl::fromLocalFile(file).toString()},
        {QStringLiteral("file://") + file, 33, QUrl::fromLocalFile(file).toString()},
        {dir.path() + QStringLiteral("/missing.htm"), 2, QString()},
        {QString(), 2, QString()},
        {QStringLiteral("javascript:alert(1)"), 5, QString()},
        {QStringLiteral("ftp://example.com/x"), 5, QString()},
        {QStringLiteral("smb://server/share"), 5, QString()},
        {QStringLiteral("http:///nohost"), 5, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Emptied for each case, so the count below speaks of this address alone.
        opener.opened.clear();
        EXPECT_EQ(utHyperLink::GotoURL(c.address, utHyperLink::kShowNormal), c.result);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opener.opened.empty());
        } else {
            ASSERT_EQ(opener.opened.size(), 1u);
            EXPECT_EQ(opener.opened[0].toString(), c.opened);
        }
    }
    // A command line stays one address: nothing of it is run.
    opener.opened.clear();
    // The quotes, semicolon and spaces stay part of the path behind the host x.example, and a
    // single URL reaches the opener.
    EXPECT_EQ(utHyperLink::GotoURL(QStringLiteral("http://x.example/\"; rm -rf ~; \""), 1), 33);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].host(), QStringLiteral("x.example"));
    // Nothing takes the address.
    opener.answer = false;
    // The opener is asked and answers false, which becomes 31, the code whose text speaks of a
    // missing application.
    EXPECT_EQ(utHyperLink::GotoURL(QStringLiteral("https://example.com"), 1), 31);
}

TEST(HyperLink, ErrorTexts)
{
    EXPECT_EQ(utHyperLink::ErrorText(26), QStringLiteral("A sharing violation occurred. "));
    EXPECT_EQ(utHyperLink::ErrorText(31),
              QStringLiteral("There is no application associated\nwith the given filename extension."));
    EXPECT_EQ(utHyperLink::ErrorText(2), QStringLiteral("The specified file was not found."));
    EXPECT_EQ(utHyperLink::ErrorText(99), QStringLiteral("Unknown Error (99) occurred."));
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    utHyperLink link;
    link.ReportError(26);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Unable to open hyperlink:\n\nA sharing violation occurred. "));
    EXPECT_EQ(sink.messages[0].flags, static_cast<unsigned>(MB_ICONEXCLAMATION));
}

TEST(HyperLink, ClickOpensAndTurnsVisited)
{
    Opener opener;
    QWidget top;
    top.resize(300, 100);
    utHyperLink link(&top);
    link.SetURL(QStringLiteral("https://www.example.com"));
    link.move(10, 10);
    top.show();
    // Lets the window's pending events reach the link before its text, size and colour are read.
    QCoreApplication::processEvents();
    // Attached with an empty text: it shows its address.
    EXPECT_TRUE(link.IsAttached());
    EXPECT_EQ(link.text(), QStringLiteral("https://www.example.com"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("https://www.example.com"));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.size(), link.fontMetrics().size(Qt::TextSingleLine, link.text()));
    EXPECT_EQ(link.CurrentTextColour(), QColor(0, 0, 238));
    QTest::mouseClick(&link, Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(link.GetVisited());
    EXPECT_EQ(link.CurrentTextColour(), QColor(85, 26, 139));

    // A failing open: the warning sound and the message, and the link stays unvisited.
    utRecordingSoundSink sounds;
    utScopedSoundSink soundScope(&sounds);
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    utHyperLink bad(QStringLiteral("Forum"), &top);
    bad.SetURL(QStringLiteral("javascript:alert(1)"));
    // A child added to a window already on screen stays hidden until it is shown itself.
    bad.show();
    QTest::mouseClick(&bad, Qt::LeftButton);
    EXPECT_FALSE(bad.GetVisited());
    ASSERT_EQ(sounds.sounds.size(), 1u);
    // The sound is recorded by the icon flag of the message box, not as a tone.
    EXPECT_FALSE(sounds.sounds[0].tone);
    EXPECT_EQ(sounds.sounds[0].value, static_cast<unsigned>(MB_ICONEXCLAMATION));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("Unable to open hyperlink:\n\n")));
}

TEST(HyperLink, UnderlineOnlyWhileTheMouseIsOver)
{
    QWidget top;
    top.resize(300, 100);
    utHyperLink link(QStringLiteral("Help pages"), &top);
    link.SetURL(QStringLiteral("https://www.example.com/help"));
    top.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(link.GetURL(), QStringLiteral("https://www.example.com/help"));
    EXPECT_FALSE(link.font().underline());
    QTest::mouseMove(&link, QPoint(3, 3));
    EXPECT_TRUE(link.IsMouseOver());
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.CurrentTextColour(), QColor(255, 0, 0));
    QTest::mouseMove(&top, QPoint(290, 90));
    // The end of the hover may be noticed only at the next check, so the test waits for two check
    // periods.
    QTest::qWait(2 * utHyperLink::kHoverCheckMs);
    EXPECT_FALSE(link.IsMouseOver());
    EXPECT_FALSE(link.font().underline());
    // Back to the unvisited colour, because hovering alone does not count as a visit.
    EXPECT_EQ(link.CurrentTextColour(), QColor(0, 0, 238));
    // Always underlined stays underlined.
    link.SetUnderline(utHyperLink::kUnderlineAlways);
    EXPECT_TRUE(link.font().underline());
    QTest::mouseMove(&link, QPoint(3, 3));
    QTest::mouseMove(&top, QPoint(290, 90));
    QTest::qWait(2 * utHyperLink::kHoverCheckMs);
    // The same passing of the mouse cleared the underline in the earlier mode.
    EXPECT_TRUE(link.font().underline());
}
