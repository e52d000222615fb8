/*
 * Runs one geometry calculation against the real skinned bar in a window's status bar, from its
 * first display through a mouse click on Cancel to the release of the tool windows and the removal
 * of the button.
 */
#include "engines/vdProgress.h"

#include "resources/kfxStringTable.h"
#include "tests/util/utFakeMainFrame.h"
#include "util/ui/CSkinProgress.h"
#include "util/ui/uiCancelButton.h"
#include "util/utSoundSink.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

// The geometry progress on the real status-bar bar: animated, with Cancel, gone afterwards.
TEST(GeometryProgressOnStatusBar, CancelStopsTheRun)
{
    QMainWindow window;
    window.resize(640, 300);
    window.statusBar();
    window.show();
    utFakeMainFrame frame(&window);
    utRecordingSoundSink sounds;
    utScopedSoundSink soundScope(&sounds);
    CSkinProgress::InstallFactory();
    {
        vdProgress progress(kfxLoadString(116));
        auto* bar = dynamic_cast<CSkinProgress*>(vdProgress::GetCurrentBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsIndeterminate());
        EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("A calcular"));
        uiCancelButton* cancel = bar->GetCancelButton();
        ASSERT_NE(cancel, nullptr);
        int units = 0;
        bool stopped = false;
        for (; units < 5000 && !stopped; ++units) {
            if (units == 700)
                QTest::mouseClick(cancel, Qt::LeftButton);
            stopped = vdGeometryProgressTick() == 0;
        }
        EXPECT_TRUE(stopped);
        // The click comes before the tick at index 700, but the cancel is noticed only at the next
        // report, at index 903. The loop's ++units still runs before stopped is tested, which
        // gives 904.
        EXPECT_EQ(units, 904); // the first report after the click
        EXPECT_TRUE(vdProgress::IsCancelledNow());
        EXPECT_EQ(sounds.sounds.size(), 1u);
        EXPECT_EQ(frame.enables, std::vector<bool>{false});
    }
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, true}));
    EXPECT_FALSE(vdProgress::IsCancelledNow());
    // No event loop runs here, so objects waiting for a deferred delete stay alive until those
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.statusBar()->findChildren<uiCancelButton*>().isEmpty());
    utSetIndeterminateProgressFactory(nullptr);
}
