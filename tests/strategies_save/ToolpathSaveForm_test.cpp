// The save-toolpath form: the list of what will be written or the reason why nothing can be, following the
// toolpath manager and the post-processor choice; the output-visible flag read at each opening; saving through
// the post-processor with the wrap question of a post-processor that wraps X; its command's registration.

#include "machining/mcToolpathSaver.h"
#include "resources/kfxStringTable.h"
#include "scripting/luaPostProcessorVariables.h"
#include "strategies/OutputCheck.h"
#include "strategies/ui/ToolpathSaveForm.h"
#include "strategies/ui/ToolpathSaveFormControls.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_save/SaveFormTestSupport.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the save form through its real widgets, with the file dialog, the wrap dialog and the
// message boxes answered by the test. SetUp puts three small post-processors into a temporary
// folder and three visible toolpaths into the manager; a test then changes what it needs and calls
// Open, since the form reads the profile flag and the selected post-processor as it is created.
// Clicks on Save write real files, which the tests read back. The toolpath manager, the
// post-processor list, the selected index and the profile are shared by the whole process, so each
// test starts by resetting them.
const TestTool kTool1{1, 6.0, 1000, 300, MM_MIN, "End Mill 6 mm"};
const TestTool kTool2{2, 3.0, 800, 200, MM_MIN, "End Mill 3 mm"};

// The part common to the three post-processors. It has no TOOLCHANGE section, so just the file
// that appends one can put toolpaths with different tools into one output. The T format prints a
// whole number, which makes the header of tool 1 read "(start T1)".
const char* kBody = "VAR X_POSITION = [X|A| X|1.3]\n"
                    "VAR Y_POSITION = [Y|A| Y|1.3]\n"
                    "VAR Z_POSITION = [Z|A| Z|1.3]\n"
                    "VAR TOOL_NUMBER = [T|A||1.0]\n"
                    "begin HEADER\n\"(start T[T])\"\n"
                    "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                    "begin FEED_MOVE\n\"G1[X][Y][Z]\"\n"
                    "begin PLUNGE_MOVE\n\"G1[X][Y][Z]\"\n"
                    "begin FOOTER\n\"M30\"\n";

// A form whose save dialog answers with a file of the test.
class TestSaveForm : public ToolpathSaveForm
{
public:
    // Stands in for the file dialog during a save: it keeps the proposed name for the test to
    // check and hands back the chosen path. An empty path acts as a cancelled dialog, so a test
    // must set chosen before it clicks Save.
    bool ChooseOutputFile(const QString&, const QString& name, const QString&, QString& path) override
    {
        suggested = name;
        path = chosen;
        return !chosen.isEmpty();
    }
    QString chosen, suggested;
};

// Open is left to the tests rather than done in SetUp, because several of them must change the
// profile or the selected post-processor before the form exists.
class SaveFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with a form that was never made.
        ASSERT_TRUE(folder.isValid());
        // File names and post names both run A, B, C, and the tests rely on that order: index 0
        // changes tools, index 1 takes one tool, index 2 wraps X.
        Write("a.pp", QStringLiteral("POST_NAME = \"A tool change (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n") +
                          QString::fromLatin1(kBody) + QStringLiteral("begin TOOLCHANGE\n\"M6 T[T]\"\n"));
        Write("b.pp", QStringLiteral("POST_NAME = \"B one tool (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n") +
                          QString::fromLatin1(kBody));
        // Wraps X and has no TOOLCHANGE section, so with the toolpaths below it can write only
        // when a single tool is involved.
        Write("c.pp", QStringLiteral("POST_NAME = \"C wrap X (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n"
                                     "ROTARY_WRAP_X = \"-A\"\n") +
                          QString::fromLatin1(kBody));
        // Emptied first because the list outlives a test; otherwise entries from an earlier folder
        // could upset the count of three and the fixed indices.
        mcToolpathSaver::ClearPostProcessorList();
        mcToolpathSaver::LoadPostProcessorList(folder.path(), {});
        ASSERT_EQ(mcToolpathSaver::GetPostProcessorList().size(), 3u);
        mcToolpathSaver::SetSelectedIndex(0);
        // Both flags are written anew for every test, since tests store other values and a
        // successful save stores the visible flag too.
        utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"), true);
        utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputToDevice"), false);
        SetTestJob(true, 500, 300, 20);
        mcGetToolpathManager().DeleteAllToolpaths();
        // The tools run 1, 2, 1, so all three together need a tool change while Outline and Finish
        // alone do not. The element type is deduced from the first entry, which is why only that
        // one spells out std::pair. The toolpaths get the manager indices 0, 1 and 2 that the
        // tests use.
        for (const auto& [name, tool] : {std::pair{"Outline", kTool1}, {"Pocket", kTool2}, {"Finish", kTool1}})
            AddTestToolpath(MakeTestToolpath(QString::fromLatin1(name),
                                             {{MT_RAPID, 10, 10, 20}, {MT_PLUNGE, 10, 10, -1}, {MT_FEED, 50, 10, -1}},
                                             tool));
    }
    // The form goes first, while the toolpaths it follows and the host it calls still exist.
    // Deletions left to the event loop are then carried out by hand, because no loop runs between
    // tests.
    void TearDown() override
    {
        if (form)
            utTaskPanelDlg::DeleteForm(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcToolpathSaver::ClearPostProcessorList();
    }
    // Returns void because the ASSERT macros need it; the file is flushed and closed when f goes
    // out of scope.
    void Write(const char* name, const QString& text)
    {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Call it at most once per test: form holds a single pointer, and TearDown deletes just that
    // one.
    void Open()
    {
        form = new TestSaveForm();
        ASSERT_TRUE(form->Create(ToolpathSaveForm::IDD, &parent));
        parent.show();
    }
    // Checks both widgets, as the list and the reason must exclude each other; showing both or
    // neither counts as not listed. Visibility is asked relative to the parent, so it does not
    // depend on whether the window is really on screen.
    bool Listed() const { return form->ListEdit()->isVisibleTo(&parent) && !form->ReasonLabel()->isVisibleTo(&parent); }
    QPushButton* Save() const { return form->SaverControls()->SaveButton(); }

    // Members are destroyed in reverse order, so the order here matters: the parent widget goes
    // before the host, the host before the document it points to, the message scope before its
    // sink, and the folder last of all.
    QTemporaryDir folder;
    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    SaveTestDocument doc;
    SaveTestHost host{&doc};
    QWidget parent;
    // Null until Open has run.
    TestSaveForm* form = nullptr;
};

TEST_F(SaveFormTest, ListsTheVisibleToolpathsAndFollowsTheManager)
{
    Open();
    EXPECT_TRUE(form->VisibleCheck()->isChecked());
    EXPECT_TRUE(Listed());
    // GetListText ends its lines with CR LF, while the edit control gives the same text back with
    // plain LF; both forms are checked. The number in brackets is the tool number.
    EXPECT_EQ(form->GetListText(),
              QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nPocket\r\n       [2] End Mill "
                             "3 mm\r\nFinish\r\n       [1] End Mill 6 mm\r\n"));
    EXPECT_EQ(form->ListEdit()->toPlainText(),
              QStringLiteral("Outline\n       [1] End Mill 6 mm\nPocket\n       [2] End Mill 3 mm\nFinish\n       [1] "
                             "End Mill 6 mm\n"));
    EXPECT_TRUE(Save()->isEnabled());

    // Hiding a toolpath drops it from the list at once.
    mcGetToolpathManager().SetToolpathVisible(1, false, false);
    EXPECT_EQ(form->GetListText(),
              QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nFinish\r\n       [1] End Mill 6 mm\r\n"));
    // All hidden: the reason replaces the list and saving is off.
    mcGetToolpathManager().SetToolpathVisible(0, false, false);
    // Index 1 is already hidden, so this hides the last visible toolpath.
    mcGetToolpathManager().SetToolpathVisible(2, false, false);
    EXPECT_FALSE(Listed());
    EXPECT_TRUE(form->ReasonLabel()->isVisibleTo(&parent));
    EXPECT_EQ(form->GetReasonText(), kfxLoadString(144));
    EXPECT_FALSE(Save()->isEnabled());
    // The device check box goes off together with the save button, as there is nothing to send
    // either.
    EXPECT_FALSE(form->SaverControls()->DeviceCheck()->isEnabled());
    // Shown again: the list comes back.
    mcGetToolpathManager().SetToolpathVisible(2, true, false);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(form->GetListText(), QStringLiteral("Finish\r\n       [1] End Mill 6 mm\r\n"));
    EXPECT_TRUE(Save()->isEnabled());
}

// All three toolpaths are visible and need tools 1 and 2. B cannot change tools, so choosing it
// replaces the list with a reason; going back to A, which can, restores the list without touching
// the toolpaths.
TEST_F(SaveFormTest, FollowsThePostProcessorChoice)
{
    Open();
    QComboBox* combo = form->SaverControls()->Combo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("B one tool (*.nc)"));
    combo->setCurrentIndex(1);
    // The choice goes to the process-wide saver, not just to the combo box.
    EXPECT_EQ(mcToolpathSaver::GetSelectedIndex(), 1);
    EXPECT_FALSE(Listed());
    EXPECT_EQ(form->GetReasonText(), kfxLoadString(147));
    // Shown as HTML with the font's size as the text height, not one of HTML's seven steps.
    EXPECT_TRUE(form->ReasonLabel()->text().contains(QStringLiteral("style='font-size:14px'")))
        << form->ReasonLabel()->text().toStdString();
    EXPECT_FALSE(Save()->isEnabled());
    combo->setCurrentIndex(0);
    EXPECT_TRUE(Listed());
    EXPECT_TRUE(Save()->isEnabled());
}

TEST_F(SaveFormTest, TheVisibleFlagIsReadAtEachOpening)
{
    utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"), false);
    // The flag in memory is set opposite to the stored one, so the unchecked box further down can
    // only come from the form reading the profile again.
    SetOutputVisibleToolpaths(true);
    // Makes Pocket the current toolpath, the one that is written once visible output is off.
    mcGetToolpathManager().SetCurrentToolpath(1, false);
    // The form and the one-tool post-processor: the current toolpath alone is written, with no tool check.
    mcToolpathSaver::SetSelectedIndex(1);
    Open();
    EXPECT_FALSE(form->VisibleCheck()->isChecked());
    EXPECT_FALSE(GetOutputVisibleToolpaths());
    EXPECT_TRUE(Listed());
    EXPECT_EQ(form->GetListText(), QStringLiteral("Pocket\r\n       [2] End Mill 3 mm\r\n"));
    // The check box turns visible output on: now the tools differ.
    QTest::mouseClick(form->VisibleCheck(), Qt::LeftButton);
    EXPECT_TRUE(GetOutputVisibleToolpaths());
    EXPECT_EQ(form->GetReasonText(), kfxLoadString(147));
    QTest::mouseClick(form->VisibleCheck(), Qt::LeftButton);
    EXPECT_FALSE(GetOutputVisibleToolpaths());
    EXPECT_TRUE(Listed());
    // The accessibility bridge toggles the box without a click: the flag follows all the same.
    form->VisibleCheck()->toggle();
    EXPECT_TRUE(GetOutputVisibleToolpaths());
    EXPECT_EQ(form->GetReasonText(), kfxLoadString(147));
    form->VisibleCheck()->toggle();
    EXPECT_FALSE(GetOutputVisibleToolpaths());
    // Clicking does not store the flag; saving does.
    EXPECT_FALSE(utGetProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"), true));
}

TEST_F(SaveFormTest, SavesThroughThePostProcessor)
{
    Open();
    form->chosen = folder.filePath(QStringLiteral("out.nc"));
    QTest::mouseClick(Save(), Qt::LeftButton);
    // The proposed file name is that of the first toolpath in the list.
    EXPECT_EQ(form->suggested, QStringLiteral("Outline"));
    QFile out(form->chosen);
    // On failure this prints how many message boxes the sink caught, a hint that the save was
    // refused with a message.
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << messages.messages.size();
    const QByteArray text = out.readAll();
    // All three visible toolpaths in one file, with a tool change between the tools.
    EXPECT_TRUE(text.startsWith("(start T1)")) << text.toStdString();
    // Comes from the TOOLCHANGE section of a.pp, run when Outline's tool 1 gives way to Pocket's
    // tool 2.
    EXPECT_TRUE(text.contains("M6 T2")) << text.toStdString();
    EXPECT_TRUE(text.trimmed().endsWith("M30")) << text.toStdString();
    EXPECT_TRUE(utGetProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"), false));
}

TEST_F(SaveFormTest, SavesWithTheJobOfTheMoment)
{
    Open();
    // Another job took the first one's place while the form stayed open: its parameters and path are written.
    SaveTestDocument other;
    other.parameters.SetString(QStringLiteral("JobMark"), QStringLiteral("second"));
    other.pathName = folder.filePath(QStringLiteral("second.krf"));
    // Swapped after the form was created, so the test passes only if the form asks the host for
    // its document when Save is clicked instead of keeping the first pointer.
    host.document = &other;
    form->chosen = folder.filePath(QStringLiteral("out.nc"));
    QTest::mouseClick(Save(), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(form->chosen));
    // The post-processor parameters are process-wide and still hold the values of the last save,
    // so they show which job was used.
    EXPECT_EQ(luaPostProcessorParameters().GetString(QStringLiteral("JobMark"), QString(), false),
              QStringLiteral("second"));
    // Put back before the local document dies, because TearDown still deletes the form with this
    // host installed.
    host.document = &doc;
}

TEST_F(SaveFormTest, AWrappingPostProcessorAsksForTheWrap)
{
    // Only the current toolpath (a wrapping post-processor without tool changes).
    utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputVisibleToolpaths"), false);
    mcToolpathSaver::SetSelectedIndex(2);
    Open();
    std::vector<WrapDialogRequest> asked;
    bool accept = false;
    // Replaces the wrap dialog. The request is copied before it is changed, so asked keeps what
    // the form proposed, while the diameter and surface choice written to r go back to the form.
    // The return value stands for OK or Cancel.
    form->wrapDialog = [&](WrapDialogRequest& r) {
        asked.push_back(r);
        r.diameter = 40.0;
        r.zOnSurface = true;
        return accept;
    };
    form->chosen = folder.filePath(QStringLiteral("wrap.nc"));
    QTest::mouseClick(Save(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].wrapX);
    // The block is 20 mm thick, so the proposal is 2 * 20 = 40.
    EXPECT_DOUBLE_EQ(asked[0].diameter, 40.0); // twice the thickness
    // Wrapping X uses up the job's width, 500, not its height of 300.
    EXPECT_DOUBLE_EQ(asked[0].wrappedLength, 500.0);
    // Cancelled: nothing written.
    EXPECT_FALSE(QFile::exists(form->chosen));
    // The lambda holds accept by reference, so the dialog installed above now answers OK.
    accept = true;
    QTest::mouseClick(Save(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(form->chosen));
    // The surface choice made in the accepted dialog is stored; the fallback of false shows that
    // the value was really written.
    EXPECT_TRUE(utGetProfileBool(QStringLiteral("ToolpathSaveForm"), QStringLiteral("WrappedZOriginOnSurface"), false));
}

TEST_F(SaveFormTest, IsTheFormOfItsCommandBelowTheList)
{
    ExpectRegisteredForm<ToolpathSaveForm>(32902, 207, 142, 207, false);

    Open();
    EXPECT_FALSE(form->ListEdit()->accessibleName().isEmpty());
    EXPECT_TRUE(form->ListEdit()->isReadOnly());
    // The cast gives null for a missing control as well as for one that is not a push button, so
    // the next line covers both.
    QPushButton* close = qobject_cast<QPushButton*>(form->GetDlgItem(ToolpathSaveForm::IDC_CLOSE));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Fechar"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The request for the tab is still waiting in the event queue here and reaches the host once
    // events are processed. This host merely counts it, which leaves the form for TearDown to
    // delete.
    EXPECT_EQ(host.tabShown, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.tabShown, 1);
}

} // namespace
