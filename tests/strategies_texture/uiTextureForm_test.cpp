// The vector texture form offscreen: its command and editor, the names the accessibility bridge reports, the
// read-outs following the sliders (moved through the accessibility value interface) and the edits, the enable
// rules of pattern mode and of the settings, the overlap cap rewriting its edit, Calcular (3D view and preview
// form every time, never the added toolpath's identifier, a failure forgetting the edited one) and the texture
// file buttons.

#include "strategies/ui/uiTextureForm.h"

#include "resources/kfxStringTable.h"
#include "strategies/TextureFile.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utInstallFolder.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads the name through Qt's accessibility interface, the path a screen reader takes, so it also
// covers names derived from a label or from the widget's own text. A widget without an interface
// gives an empty string, which shows up as a plain mismatch in the caller.
QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// The job's host, counting the views and forms a calculation switches to.
class TextureTestHost : public PocketTestHost
{
public:
    // Counts the call and does not forward it to the base class, so a test can tell whether a
    // calculation asked for the preview form without one being opened.
    void ShowToolpathPreviewForm() override { ++previewForms; }
    int previewForms = 0;
};

// Each test gets a fresh job, host and form. The member order matters: members are destroyed in
// reverse, so form goes before main, the window given to Create, and before the host and job it
// works with. A Qt parent deletes the children it still holds, which must not happen to a form
// that is a member.
class TextureForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A successful calculation writes Defaults/Texture.default below the install folder, so
        // the folder has to exist before that.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(dir.path());
        // The counter outlives a single test. Setting it to 1 makes the first name "Textura 1"
        // whichever tests ran before in the same process.
        ToolpathNameCounterValue(TextureNameCounter) = 1;
        mcGetMaterialBlock().SetBlock(true, 40.0, 30.0, 20.0, BLC, gePoint2(0, 0), Z_TOP);
        job.document.selected = 0;
        host.document = &job.document;
        SetStrategyHost(&host);
        main.resize(400, 900);
        ASSERT_TRUE(form.Create(0, &main));
    }
    void TearDown() override
    {
        // The picker and the install folder are static state that would leak into the next test.
        // The picker set by the file test also holds references to that test's local variables,
        // which are already gone when TearDown runs.
        uiTextureForm::SetFilePicker(nullptr);
        utSetInstallFolder(QString());
    }
    QString Text(int id) { return form.Label(id)->text(); }
    QSlider* Slider(int id) { return qobject_cast<QSlider*>(form.GetDlgItem(id)); }
    // Sets the tool only. Tests that go on to click a button call UpdateControls afterwards, which
    // brings the enabled states up to date.
    void WithTool() { form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(6.0)); }

    QTemporaryDir dir;
    PocketTestJob job;
    TextureTestHost host;
    QMainWindow main;
    uiTextureForm form;
};

} // namespace

// Follows one toolpath through the three registries: the command makes an empty form, the edit
// form is found by the name "TextureForm" and opens on the toolpath, and the recalculator found by
// the same name renews it.
TEST_F(TextureForm, CommandAndEditorOpenTheForm)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(33059);
    ASSERT_NE(factory, nullptr);
    uiToolpathFormShow show = (*factory)();
    // The factory hands out a raw pointer. Taking it over at once means that a failing ASSERT
    // below, which returns from the test, still deletes the form.
    std::unique_ptr<utTaskPanelDlg> made(show.form);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsFullPanel());
    EXPECT_EQ(show.templateId, 274);
    EXPECT_EQ(show.captionId, 333);
    EXPECT_EQ(show.iconId, 274);
    EXPECT_EQ(kfxLoadString(333), QStringLiteral("Percurso de Textura"));
    EXPECT_EQ(form.GetData().Name, QStringLiteral("Textura 1"));

    WithTool();
    form.UpdateControls();
    form.Button(uiToolpathForm::kCalculateButton)->click();
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* toolpath = mcGetToolpathManager().GetToolpath(0);
    ASSERT_NE(FindToolpathEditForm(QStringLiteral("TextureForm")), nullptr);
    uiToolpathFormShow edit = (*FindToolpathEditForm(QStringLiteral("TextureForm")))(toolpath);
    std::unique_ptr<utTaskPanelDlg> editing(edit.form);
    ASSERT_TRUE(editing);
    EXPECT_EQ(static_cast<uiTextureForm*>(editing.get())->GetToolpathId(), toolpath->GetUUID());
    const uiToolpathRecalculator* recalculate = FindToolpathRecalculator(QStringLiteral("TextureForm"));
    ASSERT_NE(recalculate, nullptr);
    // Copied before the recalculation, because afterwards the toolpath is fetched from the manager
    // again instead of being reached through the old pointer. The same count and the same
    // identifier together show that it was renewed in place and not added a second time.
    const UUID id = toolpath->GetUUID();
    EXPECT_TRUE((*recalculate)(toolpath, job.setup, nullptr));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
}

TEST_F(TextureForm, ControlsCarryTheirNames)
{
    struct Case
    {
        int id;
        const char* name;
    } cases[] = {
        {uiTextureForm::kDepthEdit, "Profundidade Max."},       {uiTextureForm::kLengthEdit, "Comp. Max. de Corte"},
        {uiTextureForm::kOverlapEdit, "Sobreposição Max %"},    {uiTextureForm::kStepoverEdit, "Avanço"},
        {uiTextureForm::kAngleEdit, "Ângulo"},                  {uiTextureForm::kStartDepthEdit, "Cota Inicial (D)"},
        {uiToolpathForm::kNameEdit, "Nome:"},                   {uiTextureForm::kLengthSlider, "Comprimento Min."},
        {uiTextureForm::kDepthSlider, "Profundidade Min."},     {uiTextureForm::kOverlapSlider, "Variação da Sobreposição"},
        {uiTextureForm::kStepoverSlider, "Variação do Avanço"}, {uiTextureForm::kSaveButton, "Guardar ..."},
        {uiTextureForm::kLoadButton, "Carregar ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibleName(form.GetDlgItem(c.id)), QString::fromUtf8(c.name)) << c.name;
    // isVisibleTo asks whether the control would show if the form did. isVisible would be false
    // for every control of a window that is not on screen and would prove nothing here.
    EXPECT_FALSE(form.GetDlgItem(uiTextureForm::kProjectCheck)->isVisibleTo(&form));
}

TEST_F(TextureForm, ReadoutsFollowTheSlidersAndTheEdits)
{
    // The defaults: length 10, depth 4, stepover 3 and every slider at 50.
    EXPECT_EQ(Text(uiTextureForm::kLengthReadout), QStringLiteral("5.2 mm"));
    // The slider at 50 stands for a least ratio of 0.52, so a depth of 4 reads 4 x 0.52 = 2.08 and
    // a length of 10 reads 5.2. The stepover slider gives a spread instead: 3 x 0.25 = 0.75 to
    // either side.
    EXPECT_EQ(Text(uiTextureForm::kDepthReadout), QStringLiteral("2.08 mm"));
    EXPECT_EQ(Text(uiTextureForm::kStepoverReadout), QStringLiteral("±0.75 mm"));
    EXPECT_EQ(Text(uiTextureForm::kOverlapReadout), QStringLiteral("50 %"));
    // The read-out's accessible name has to follow its text, or a screen reader would go on
    // announcing an old value.
    EXPECT_EQ(AccessibleName(form.Label(uiTextureForm::kStepoverReadout)), QStringLiteral("±0.75 mm"));

    // Values set through the accessibility bridge, as a screen reader or a drag sets them.
    struct Case
    {
        int slider;
        int value;
        int readout;
        const char* text;
    } cases[] = {
        {uiTextureForm::kLengthSlider, 70, uiTextureForm::kLengthReadout, "3.3 mm"},
        {uiTextureForm::kLengthSlider, 100, uiTextureForm::kLengthReadout, "0.5 mm"},
        {uiTextureForm::kDepthSlider, 0, uiTextureForm::kDepthReadout, "4.0 mm"},
        {uiTextureForm::kStepoverSlider, 33, uiTextureForm::kStepoverReadout, "±0.48 mm"},
        {uiTextureForm::kOverlapSlider, 7, uiTextureForm::kOverlapReadout, "7 %"},
    };
    // The cases run in order and nothing is reset between them, so the length slider ends at 100
    // and the overlap slider at 7, which the checks after the loop rely on. Worked values: length
    // at 70 is 10 x 0.33 = 3.3, and stepover at 33 is 3 x 0.16 = 0.48.
    for (const Case& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Slider(c.slider));
        ASSERT_TRUE(a && a->valueInterface());
        a->valueInterface()->setCurrentValue(c.value);
        EXPECT_EQ(Text(c.readout), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(form.GetData().LengthSlider, 100);
    EXPECT_EQ(form.GetData().OverlapSlider, 7);
    // The read-out takes the edit's current text.
    form.Edit(uiTextureForm::kLengthEdit)->setText(QStringLiteral("20"));
    // The slider is still at 100, a ratio of 0.05, so the new length of 20 reads 20 x 0.05 = 1.0.
    EXPECT_EQ(Text(uiTextureForm::kLengthReadout), QStringLiteral("1.0 mm"));
}

// Two separate conditions are checked: Carregar needs only a tool, while Calcular and Guardar also
// need every setting to be valid. Pattern mode then disables the settings it does not use.
TEST_F(TextureForm, EnableRulesOfPatternModeAndTheSettings)
{
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    QPushButton* save = form.Button(uiTextureForm::kSaveButton);
    QPushButton* load = form.Button(uiTextureForm::kLoadButton);
    EXPECT_FALSE(calculate->isEnabled());
    EXPECT_FALSE(load->isEnabled());
    WithTool();
    form.UpdateControls();
    EXPECT_TRUE(calculate->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(load->isEnabled());

    // The overlap is typed in percent, with 99 as the highest value accepted. Text that is no
    // number, "nan" and huge values count as invalid, just as zero or negative sizes do, but a
    // start depth may be negative.
    struct Case
    {
        int edit;
        const char* text;
        bool ready;
    } cases[] = {
        {uiTextureForm::kOverlapEdit, "99", true},    {uiTextureForm::kOverlapEdit, "99.5", false},
        {uiTextureForm::kOverlapEdit, "150", false},  {uiTextureForm::kLengthEdit, "0", false},
        {uiTextureForm::kLengthEdit, "abc", false},   {uiTextureForm::kLengthEdit, "1e308", false},
        {uiTextureForm::kDepthEdit, "-2", false},     {uiTextureForm::kStepoverEdit, "nan", false},
        {uiTextureForm::kOverlapEdit, "-5", false},   {uiTextureForm::kAngleEdit, "1e300", false},
        {uiTextureForm::kStartDepthEdit, "-3", true},
        {uiTextureForm::kStepoverEdit, "0.5", true},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = form.Edit(c.edit);
        // Putting the old text back keeps the cases independent; otherwise one invalid edit would
        // hold the buttons disabled for all the cases after it.
        const QString before = edit->text();
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(calculate->isEnabled(), c.ready) << c.text;
        EXPECT_EQ(save->isEnabled(), c.ready) << c.text;
        // Loading replaces the settings, so it stays available while they are invalid.
        EXPECT_TRUE(load->isEnabled()) << c.text;
        edit->setText(before);
    }

    const int patternOff[] = {uiTextureForm::kLengthEdit,   uiTextureForm::kLengthSlider,
                              uiTextureForm::kOverlapEdit,  uiTextureForm::kOverlapSlider,
                              uiTextureForm::kStepoverEdit, uiTextureForm::kStepoverSlider,
                              uiTextureForm::kAngleEdit};
    form.Check(uiTextureForm::kPatternCheck)->click();
    EXPECT_TRUE(form.GetData().SelectionIsPattern);
    for (int id : patternOff)
        EXPECT_FALSE(form.GetDlgItem(id)->isEnabled()) << id;
    // Depth still applies in pattern mode, so its edit and slider are the ones left enabled.
    EXPECT_TRUE(form.Edit(uiTextureForm::kDepthEdit)->isEnabled());
    EXPECT_TRUE(Slider(uiTextureForm::kDepthSlider)->isEnabled());
    form.Check(uiTextureForm::kPatternCheck)->click();
    for (int id : patternOff)
        EXPECT_TRUE(form.GetDlgItem(id)->isEnabled()) << id;
}

TEST_F(TextureForm, CalcularShowsTheResultAndNeverKeepsTheNewToolpath)
{
    WithTool();
    form.UpdateControls();
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    calculate->click();
    calculate->click();
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_NE(manager.GetToolpath(0)->GetUUID(), manager.GetToolpath(1)->GetUUID());
    // Had the form kept the identifier of the toolpath it added, the second click would have
    // replaced that toolpath and the count would be 1.
    EXPECT_TRUE(utUuidIsNil(&form.GetData().ToolpathUUID));
    EXPECT_EQ(host.shown3d, 2);
    EXPECT_EQ(host.previewForms, 2);
    EXPECT_TRUE(job.document.simulated);
    EXPECT_TRUE(job.Texts().empty());
    // The slider table went into the ratios, and the success wrote the settings section.
    EXPECT_DOUBLE_EQ(form.GetData().Length.GetMinRatio(), 0.52);
    EXPECT_DOUBLE_EQ(form.GetData().Stepover.GetMaxRatio(), 0.25);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("uiTextureForm"), QStringLiteral("Length_MinRatio"), 0), 0.52);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Defaults/Texture.default"))));

    // A form on the first toolpath whose calculation makes nothing: the toolpath stays and the form forgets it.
    mcToolpath* first = manager.GetToolpath(0);
    uiTextureForm edit;
    // The form takes over the toolpath's data and identifier before its controls are created, the
    // reverse of setting values through the edits.
    ASSERT_TRUE(edit.LoadFromToolpath(first));
    ASSERT_TRUE(edit.Create(0, &main));
    EXPECT_EQ(edit.GetToolpathId(), first->GetUUID());
    // An overlap of 0 leaves the button enabled but produces no strokes. The click must really
    // reach the calculation, since click() on a disabled button does nothing and the identifier
    // would stay set.
    edit.Edit(uiTextureForm::kOverlapEdit)->setText(QStringLiteral("0"));
    edit.Button(uiToolpathForm::kCalculateButton)->click();
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_TRUE(utUuidIsNil(&edit.GetData().ToolpathUUID));
    EXPECT_TRUE(job.Texts().empty());
    // Still the two switches from the successful clicks above: a calculation without a result does
    // not go to the preview form.
    EXPECT_EQ(host.previewForms, 2);
}

TEST_F(TextureForm, TextureFilesThroughTheButtons)
{
    std::vector<std::pair<bool, QString>> asked;
    QString answer;
    // Stands in for the file dialog, recording each request and returning the current answer. Both
    // variables are captured by reference, so the test changes the reply by assigning to answer
    // between clicks.
    uiTextureForm::SetFilePicker([&](bool save, const QString& initial, QWidget*) {
        asked.emplace_back(save, initial);
        return answer;
    });
    // Without a tool the buttons ask nothing.
    form.OnSaveButton();
    // The handlers are called directly because the load button is disabled without a tool and
    // click() would not get to them.
    form.OnLoadButton();
    EXPECT_TRUE(asked.empty());

    WithTool();
    form.UpdateControls();
    const QString mine = dir.filePath(QStringLiteral("mine.ytexture"));
    answer = mine;
    form.Edit(uiTextureForm::kLengthEdit)->setText(QStringLiteral("12"));
    form.Button(uiTextureForm::kSaveButton)->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].first);
    EXPECT_EQ(asked[0].second, dir.filePath(QStringLiteral("VectorTextures/Por Defeito.ytexture")));
    ASSERT_TRUE(QFile::exists(mine));

    // Loaded with a 3 mm cutter: half the length; the edits show it and the next dialog starts at the file.
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(3.0));
    // A value that differs from both the saved 12 and the expected 6, so the edit can only show
    // 6.0 if the file was really loaded.
    form.Edit(uiTextureForm::kLengthEdit)->setText(QStringLiteral("30"));
    form.Button(uiTextureForm::kLoadButton)->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].first);
    EXPECT_EQ(asked[1].second, mine);
    // Saved as 12 with a radius of 3 and loaded with a radius of 1.5: 12 x 1.5 / 3 = 6. The slider
    // is still at 50, so the read-out below gives 6 x 0.52 = 3.12.
    EXPECT_EQ(form.Edit(uiTextureForm::kLengthEdit)->text(), QStringLiteral("6.0"));
    EXPECT_EQ(Text(uiTextureForm::kLengthReadout), QStringLiteral("3.12 mm"));

    // A damaged file: its message, the controls as they were, except that an overlap above 99 read from its edit
    // became 99.
    const QString bad = dir.filePath(QStringLiteral("bad.ytexture"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines before the radius are accepted, so the load gets as far as the zero radius and
    // reports that one.
    f.write("Korvane Vector Texture Definition\nVersion: 1\nType: 1\nUnits: 1\nToolRadius: 0\n");
    f.close();
    answer = bad;
    form.Edit(uiTextureForm::kOverlapEdit)->setText(QStringLiteral("150"));
    EXPECT_FALSE(form.Button(uiToolpathForm::kCalculateButton)->isEnabled());
    form.Button(uiTextureForm::kLoadButton)->click();
    EXPECT_TRUE(job.Said(QStringLiteral("Invalid radius in file")));
    EXPECT_EQ(form.Edit(uiTextureForm::kLengthEdit)->text(), QStringLiteral("6.0"));
    EXPECT_EQ(form.Edit(uiTextureForm::kOverlapEdit)->text(), QStringLiteral("99"));
    EXPECT_DOUBLE_EQ(form.GetData().Overlap.GetValue(), 0.99);
    // Typing 150 had disabled the button. The failed load still read the edits, capped the overlap
    // and wrote 99 back, which makes the settings valid again.
    EXPECT_TRUE(form.Button(uiToolpathForm::kCalculateButton)->isEnabled());
    // A failed load does not become the starting point of the next dialog; that stays at the last
    // file that worked.
    EXPECT_EQ(form.InitialTextureFile(), mine);

    // Invalid settings on Save: string 338 and no file.
    job.sink.messages.clear();
    answer = dir.filePath(QStringLiteral("never.ytexture"));
    form.Edit(uiTextureForm::kStepoverEdit)->setText(QStringLiteral("0"));
    // Called directly, so the result depends neither on the button's state nor on the picker. The
    // messages were cleared above because the next check compares the whole list, where the radius
    // message would still be.
    EXPECT_FALSE(form.SaveTextureFile(answer));
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(338)});
    EXPECT_FALSE(QFile::exists(answer));
}
