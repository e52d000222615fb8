// The main frame drawn on a real X server: pictures of the start-up panel and of job mode go to the build's
// artifacts folder, and the start-up panel's pictures stand where its painter puts them.
#include "app/KorvaneAppServices.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "app/ui/MainFrame.h"
#include "platform/widgets/fwDockingPanes.h"
#include "platform/widgets/fwTaskPanel.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void Settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString Artifact(const QString& name)
{
    const QString folder = QStringLiteral(KFX_BINARY_DIR "/artifacts");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

class Form : public utTaskPanelDlg
{
protected:
    bool CreateControls(unsigned) override
    {
        resize(240, 160);
        auto* label = new QLabel(QStringLiteral("Raio:"), this);
        label->move(12, 14);
        auto* edit = new QLineEdit(QStringLiteral("25.000"), this);
        edit->setGeometry(80, 10, 100, 24);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setGeometry(12, 110, 80, 28);
        return true;
    }
};

} // namespace

TEST(MainFrameScreenshot, StartupAndJobModes)
{
    KorvaneAppServices services;
    utSetAppServices(&services);
    utRecordingMessageSink messages;
    utScopedMessageSink scope(&messages);
    utSetInstallFolder(QStringLiteral(KFX_BINARY_DIR "/install"));
    ASSERT_TRUE(LoadResourceLibrary());
    {
        MainFrame frame;
        frame.resize(1024, 768);
        frame.show();
        Settle();
        const QImage startup = frame.grab().toImage();
        ASSERT_FALSE(startup.isNull());
        ASSERT_TRUE(startup.save(Artifact(QStringLiteral("mainframe-startup.png"))));

        // The start-up panel: its top picture lies inside the painter's box 20 pixels below the panel's top.
        fwTaskPanel* panel = frame.GetStartupToolbox().GetTaskPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->HasImage(119));
        const QImage drawn = panel->grab().toImage();
        const QRect box((drawn.width() - 223) / 2, 20, 223, 90);
        const QColor above = drawn.pixelColor(drawn.width() / 2, 5);
        int differing = 0;
        for (int y = box.top(); y <= box.bottom(); y += 5)
            for (int x = box.left(); x <= box.right(); x += 5)
                differing += drawn.pixelColor(x, y) != above;
        EXPECT_GT(differing, 100);

        frame.SetStartupMode(false);
        // A form in the drawing tab under the program's form header.
        auto* form = new Form;
        QPixmap header(32, 32);
        header.fill(QColor(230, 160, 40));
        frame.GetDrawingToolbox().GetTaskPanel()->SetImage(236, header);
        ASSERT_NE(frame.GetDrawingToolbox().ShowDialog(form, 236, 119, 236), nullptr);
        Settle();
        ASSERT_TRUE(frame.grab().toImage().save(Artifact(QStringLiteral("mainframe-job.png"))));
        EXPECT_EQ(frame.GetPanes().GetState(MainFrame::kToolpathPane), fwPaneState::Hidden);

        // Both tabs without a form: the job size at the bottom of the drawing tab, the toolpath tab beside it.
        frame.GetDrawingToolbox().RemoveDialog();
        frame.ActivatePane(MainFrame::kToolpathPane);
        frame.resize(1100, 820);
        Settle();
        EXPECT_EQ(frame.GetPanes().GetState(MainFrame::kToolpathPane), fwPaneState::Open);
        ASSERT_TRUE(frame.grab().toImage().save(Artifact(QStringLiteral("mainframe-job-tabs.png"))));
        fwTaskPanel* drawing = frame.GetDrawingToolbox().GetTaskPanel();
        const QImage tab = drawing->viewport()->grab().toImage();
        const auto* look = dynamic_cast<const ModelSizeTaskPanelPaintManager*>(&drawing->GetPainter());
        ASSERT_NE(look, nullptr);
        const KorvanePanelText size = look->JobSizeText(tab.height(), *drawing);
        ASSERT_TRUE(size.drawn) << tab.height();
        // The heading's line holds pixels of the text colour's darker shade than the plain background.
        const KorvanePanelLine& heading = size.lines.front();
        const QColor plain = tab.pixelColor(tab.width() - 2, heading.y + 6);
        int inked = 0;
        for (int y = heading.y; y < heading.y + 14 && y < tab.height(); ++y)
            for (int x = heading.x; x < heading.x + 120 && x < tab.width(); ++x)
                inked += tab.pixelColor(x, y) != plain;
        EXPECT_GT(inked, 40);
    }
    UnloadResourceLibrary();
    utSetInstallFolder(QString());
    utSetAppServices(nullptr);
    EXPECT_TRUE(messages.messages.empty());
}
