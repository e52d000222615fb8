// The simulation form offscreen: its registration, what it makes when it opens, the enable rules of its controls,
// the material combo skipping headings, the toolpath colours it gives and paints, the beep without a 3D view, and
// what closing and destroying it do.

#include "strategies/ui/CSimulationForm.h"
#include "tests/strategies_sim/SimulationTestJob.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdGeomUtils.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "util/utUnits.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dTextureImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the simulation form against a small block, a temporary texture folder and a host that
// counts the calls reaching it. The fixture prepares the global state (units, block, toolpaths,
// profile settings) before a test opens the form, and takes it down in TearDown. Tests then work
// the controls and read the outcome from the shading settings, the toolpaths, the model's heights
// or the pixels of the simulation texture. Toolpaths that a test needs are added before the form
// is opened.
class Host : public SimTestHost
{
public:
    void ShowToolpathTab() override { ++tabRebuilds; }
    void Show3dView() override { ++show3d; }
    int tabRebuilds = 0;
    int show3d = 0;
};

// Adds a toolpath with a 3 mm end mill, tool and setup both in millimetres. Callers keep the
// pointer without deleting it; the fixture empties the manager through DeleteAllToolpaths.
mcToolpath* AddToolpath(const char* name)
{
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = 3.0;
    mcToolpathPosData setup;
    setup.m_inMM = true;
    auto* t = new mcToolpath(QString::fromLatin1(name), new mcEndMillTool(d, 25.0, false), setup, nullptr);
    EXPECT_TRUE(mcGetToolpathManager().AddToolpath(t));
    return t;
}

class SimulationFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStrategyHost(&host);
        utSetInMM(true);
        // The block is 20 x 10 x 5 mm with Z zero on its top, so an uncut cell has height 0 and a
        // cell cut right through has -5.
        mcGetMaterialBlock().SetBlock(true, 20.0, 10.0, 5.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        mcGetToolpathManager().DeleteAllToolpaths();
        // Textures: 0 solid, 1 a, 2 Wood (heading), 3 "   c".
        QDir().mkpath(dir.filePath("Textures/01_Wood"));
        QImage picture(4, 4, QImage::Format_RGB32);
        // Plain green differs from the material colour (10, 20, 30), so one pixel tells whether
        // the picture or the solid colour was painted.
        picture.fill(QColor(0, 128, 0));
        ASSERT_TRUE(picture.save(dir.filePath("Textures/a.bmp")));
        ASSERT_TRUE(picture.save(dir.filePath("Textures/01_Wood/c.bmp")));
        SimulationShadingSettings& s = GetShadingSettings();
        s.ListTextures(dir.filePath("Textures"));
        // The form's destructor saves its settings to the profile, so the starting values are
        // written again for each test; OpeningAndClosing, for one, leaves fill mode 2 behind.
        utWriteProfileInt("Shading", "DefaultMaterialIndex", 0);
        utWriteProfileInt("Shading", "SimulationFillMode", 0);
        utWriteProfileInt("Shading", "MaterialColour", int(RGB(10, 20, 30)));
        utWriteProfileBool("Shading", "AnimateSimulation", true);
        SetSimulationQuality(0);
    }
    void TearDown() override
    {
        // The form goes first, while the model, the toolpaths and the host it works with still
        // exist. The pointer is null when a test opened no form or deleted it itself, and deleting
        // null does nothing.
        delete form;
        DeleteSimulationModel();
        mcGetToolpathManager().DeleteAllToolpaths();
        SetStrategyHost(nullptr);
    }
    // The form has no parent to delete it, so it is kept in the member for TearDown.
    CSimulationForm* Open()
    {
        form = new CSimulationForm();
        EXPECT_TRUE(form->Create(CSimulationForm::kTemplateId, nullptr));
        return form;
    }
    bool Enabled(int id) const { return form->Control(id)->isEnabled(); }
    // The label must exist under this object name, as the result of findChild is used unchecked; a
    // label without the property would read as 0.
    int PictureShown(const char* name) const { return form->findChild<QLabel*>(name)->property("pictureId").toInt(); }
    QComboBox* Combo() const { return static_cast<QComboBox*>(form->Control(CSimulationForm::kMaterialCombo)); }
    // Repacks a 0xRRGGBB pixel as a COLORREF, which holds red in the low byte: 0x0A141E becomes
    // RGB(10, 20, 30), that is 0x1E140A. Without this, red and blue would be swapped in the
    // comparisons.
    static COLORREF Pixel(int i, int j)
    {
        const int rgb = GetSimulationTextureImage()->GetImage()->GetRgb(i, j);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    QTemporaryDir dir;
    Host host;
    CSimulationForm* form = nullptr;
};

} // namespace

TEST_F(SimulationFormTest, RegisteredForItsCommandBelowTheList)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(32913);
    ASSERT_NE(factory, nullptr);
    uiToolpathFormShow show = (*factory)();
    ASSERT_NE(dynamic_cast<CSimulationForm*>(show.form), nullptr);
    EXPECT_EQ(show.templateId, 185);
    EXPECT_EQ(show.captionId, 137);
    EXPECT_EQ(show.iconId, 185);
    EXPECT_FALSE(show.form->IsFullPanel());
    // The factory hands over a new form that the fixture does not know about, so the test deletes
    // it.
    delete show.form;
}

// Opening makes the simulation model over the block with its texture, shows it, and sets the open flag; the
// destructor saves the settings and clears the flag.
TEST_F(SimulationFormTest, OpeningAndClosing)
{
    EXPECT_FALSE(IsSimulationFormOpen());
    Open();
    EXPECT_TRUE(IsSimulationFormOpen());
    ASSERT_TRUE(HasSimulation());
    EXPECT_TRUE(GetSimulationModel()->IsVisible());
    EXPECT_EQ(GetSimulationModel()->GetTexture(), GetSimulationTextureImage());
    EXPECT_EQ(host.show3d, 1); // the 3D view brought forward
    EXPECT_EQ(Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(Combo()->count(), 4);
    EXPECT_EQ(Combo()->itemText(3), "   c");

    QTest::mouseClick(form->Control(CSimulationForm::kCloseButton), Qt::LeftButton);
    EXPECT_EQ(host.tabRebuilds, 0); // not inside the button's own handler
    // The tab rebuild is deferred to the event loop, so the count changes from 0 to 1 only once
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.tabRebuilds, 1);

    // Changed in memory only; SetUp wrote 0 to the profile, so reading 2 back below proves that
    // the destructor saved it.
    GetShadingSettings().fillMode = 2;
    delete form;
    // Cleared so that TearDown does not delete the form a second time.
    form = nullptr;
    EXPECT_FALSE(IsSimulationFormOpen());
    EXPECT_EQ(utGetProfileInt("Shading", "SimulationFillMode", -1), 2);
}

TEST_F(SimulationFormTest, EnableRules)
{
    Open();
    // Each fill mode enables its own controls: the inlay picker for inlay, the toolpath picker and
    // the set-all button for toolpath colours. The draw-tool check follows the animate check
    // instead, which is why the last row turns animation off.
    struct Case
    {
        int fillRadio;
        bool animate;
        bool inlay, toolpath, setAll, drawTool;
        int fillPicture, animatePicture;
    } cases[] = {
        {CSimulationForm::kFillMaterialRadio, true, false, false, false, true, 188, 190},
        {CSimulationForm::kFillInlayRadio, true, true, false, false, true, 189, 190},
        {CSimulationForm::kFillToolpathRadio, false, false, true, true, false, 189, 194},
    };
    for (const Case& c : cases) {
        auto* animate = static_cast<QCheckBox*>(form->Control(CSimulationForm::kAnimateCheck));
        // A click toggles the box, so it is sent only when the state differs from the one wanted.
        if (animate->isChecked() != c.animate)
            animate->click();
        QTest::mouseClick(form->Control(c.fillRadio), Qt::LeftButton);
        EXPECT_EQ(Enabled(CSimulationForm::kInlayColourPicker), c.inlay) << c.fillRadio;
        EXPECT_EQ(Enabled(CSimulationForm::kToolpathColourPicker), c.toolpath) << c.fillRadio;
        EXPECT_EQ(Enabled(CSimulationForm::kSetAllButton), c.setAll) << c.fillRadio;
        EXPECT_EQ(Enabled(CSimulationForm::kDrawToolCheck), c.drawTool) << c.fillRadio;
        EXPECT_EQ(PictureShown("fillPicture"), c.fillPicture);
        EXPECT_EQ(PictureShown("animatePicture"), c.animatePicture);
        EXPECT_EQ(GetShadingSettings().animate, c.animate);
    }
    // The material colour only for the solid colour.
    EXPECT_TRUE(Enabled(CSimulationForm::kMaterialColourPicker));
    EXPECT_EQ(PictureShown("materialPicture"), 195);
    Combo()->setCurrentIndex(1);
    // Setting the index from code does not emit the combo's activated signal, which reports a
    // user's choice, so the handler is called directly.
    form->OnMaterialChanged();
    EXPECT_FALSE(Enabled(CSimulationForm::kMaterialColourPicker));
    EXPECT_FALSE(Enabled(CSimulationForm::kMaterialColourLabel));
    EXPECT_EQ(PictureShown("materialPicture"), 191);
    EXPECT_TRUE(host.job.modified);
}

// A heading chosen moves to the next entry; the picture of the entry paints the material.
TEST_F(SimulationFormTest, MaterialComboSkipsHeadings)
{
    Open();
    // Entry 2 is the Wood heading, so the selection has to land on 3, the green picture inside
    // that folder.
    Combo()->setCurrentIndex(2);
    form->OnMaterialChanged();
    EXPECT_EQ(Combo()->currentIndex(), 3);
    EXPECT_EQ(GetShadingSettings().materialIndex, 3);
    EXPECT_EQ(Pixel(1, 1), RGB(0, 128, 0));
    Combo()->setCurrentIndex(0);
    form->OnMaterialChanged();
    EXPECT_EQ(GetShadingSettings().materialIndex, 0);
    EXPECT_EQ(Pixel(1, 1), RGB(10, 20, 30));
}

// Fill mode 2: the chosen colour goes to the current toolpath (mode 1) and its cells; "no colour" gives mode 0
// and the material look; "Definir Todas" colours every toolpath.
TEST_F(SimulationFormTest, ToolpathColours)
{
    mcToolpath* a = AddToolpath("A");
    mcToolpath* b = AddToolpath("B");
    Open();
    QTest::mouseClick(form->Control(CSimulationForm::kFillToolpathRadio), Qt::LeftButton);
    ASSERT_EQ(GetShadingSettings().fillMode, 2);
    // B (current) cut cell (2, 3).
    ASSERT_TRUE(CopySimulationModel());
    GetSimulationModel()->SetHeight(2, 3, -1.0f);
    ASSERT_TRUE(MarkChangedCells(GetSimulationCopy(), GetSimulationModel(), b->GetSimulationTextureSlot()));

    form->Picker(CSimulationForm::kToolpathColourPicker)->Choose(RGB(0, 0, 255));
    EXPECT_EQ(b->GetSimulationColour(), RGB(0, 0, 255));
    EXPECT_EQ(b->GetSimulationColourMode(), 1);
    EXPECT_EQ(a->GetSimulationColourMode(), 0);
    EXPECT_EQ(Pixel(2, 3), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(3, 3), RGB(10, 20, 30));

    form->Picker(CSimulationForm::kToolpathColourPicker)->ChooseNoColour();
    EXPECT_EQ(b->GetSimulationColourMode(), 0);
    EXPECT_EQ(GetShadingSettings().toolpathColour, kNoToolpathColour);
    // The cell is still marked for B, but in mode 0 it shows the material colour.
    EXPECT_EQ(Pixel(2, 3), RGB(10, 20, 30));

    form->Picker(CSimulationForm::kToolpathColourPicker)->SetColour(RGB(255, 0, 0));
    QTest::mouseClick(form->Control(CSimulationForm::kSetAllButton), Qt::LeftButton);
    EXPECT_EQ(a->GetSimulationColour(), RGB(255, 0, 0));
    EXPECT_EQ(a->GetSimulationColourMode(), 1);
    EXPECT_EQ(b->GetSimulationColourMode(), 1);
    // The cell turns red without being marked again, so its slot outlived the change to no colour
    // and back.
    EXPECT_EQ(Pixel(2, 3), RGB(255, 0, 0));

    // The current toolpath's colour comes into the picker when the current one changes.
    b->SetSimulationColour(RGB(1, 2, 3));
    // Index 1 is B, the second toolpath added. Its colour was set directly on the toolpath, and
    // the picker is read after the list notification.
    mcGetToolpathManager().SetCurrentToolpath(1, false);
    mcGetToolpathManager().NotifyToolpathListChanged();
    EXPECT_EQ(form->Picker(CSimulationForm::kToolpathColourPicker)->GetColour(), RGB(1, 2, 3));
}

TEST_F(SimulationFormTest, SimulateWithoutA3dViewBeeps)
{
    AddToolpath("A");
    Open();
    // The recorder is installed after opening, so it holds just the sounds from the click. It is
    // declared before the scope and therefore outlives it.
    utRecordingSoundSink sounds;
    utScopedSoundSink scope(&sounds);
    QTest::mouseClick(form->Control(CSimulationForm::kSimulateButton), Qt::LeftButton);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    EXPECT_TRUE(sounds.sounds[0].tone);
    EXPECT_EQ(sounds.sounds[0].value, 3000u);
    EXPECT_EQ(sounds.sounds[0].durationMs, 500u);
}

// Reset and offcuts act on the simulation model.
TEST_F(SimulationFormTest, ResetAndRemoveOffcuts)
{
    Open();
    rlfDrawableRelief* m = GetSimulationModel();
    ASSERT_NE(m, nullptr);
    const int cx = m->GetCellsX();
    const int cy = m->GetCellsY();
    // A ring cut through round the middle block.
    for (int j = cy / 4; j < 3 * cy / 4; ++j)
        for (int i = cx / 4; i < 3 * cx / 4; ++i)
            if (i < cx / 4 + 3 || i >= 3 * cx / 4 - 3 || j < cy / 4 + 3 || j >= 3 * cy / 4 - 3)
                m->SetHeight(i, j, -5.0f);
    QTest::mouseClick(form->Control(CSimulationForm::kRemoveOffcutsButton), Qt::LeftButton);
    // The region outside the ring is removed and its cells become unset, while the middle block
    // stays at its uncut height.
    EXPECT_EQ(m->GetHeight(0, 0), kUnsetHeight);
    EXPECT_EQ(m->GetHeight(cx / 2, cy / 2), 0.0f);
    QTest::mouseClick(form->Control(CSimulationForm::kResetButton), Qt::LeftButton);
    // Reset has to restore both kinds of cell: the removed one at the corner and the cut one on
    // the ring.
    EXPECT_EQ(m->GetHeight(0, 0), 0.0f);
    EXPECT_EQ(m->GetHeight(cx / 4, cy / 4), 0.0f);
}
