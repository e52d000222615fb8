#pragma once
// What the tests of the profile forms share: a recording program host that replaces the toolpath tab's form as
// the program's tool box does (the replaced form deleted once the click is over), a recording job with the tab
// tool of its 2D view, tools, and the helpers that drive the controls.

#include "drawing/vcCadContour.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/uiProfileAdvancedTabs.h"
#include "strategies/ui/uiProfileCornersPage.h"
#include "strategies/ui/uiProfileLeadsPage.h"
#include "strategies/ui/uiProfileMachineForm.h"
#include "strategies/ui/uiProfileRampingPage.h"
#include "strategies/ui/uiProfileTabsPage.h"
#include "strategies/ui/uiTabForm.h"
#include "strategies/ui/uiToolpathDialogData.h"
#include "strategies/ui/uiToolpathForm.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "util/utUnits.h"
#include "util/utUuid.h"
#include "view2d/vcToolpathTabTool.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace profileforms_test {

inline std::unique_ptr<mcTool> MakeTool(bool vbit, const QString& name)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = vbit ? 12.0 : 6.0;
    data.m_stepdown = 1.0;
    data.m_stepover = 2.0;
    data.m_clearStepover = 2.0;
    data.m_feedRate = 1000;
    data.m_plungeRate = 300;
    data.m_spindleSpeed = 18000;
    data.m_toolNumber = 1;
    std::unique_ptr<mcTool> tool;
    if (vbit)
        tool = std::make_unique<mcVBitTool>(90.0, data);
    else
        tool = std::make_unique<mcEndMillTool>(data, 0.0, false);
    tool->SetName(name);
    return tool;
}

// The job as the forms see it (the pocket tests' selection of `selected` objects whose contours `make` gives):
// what the forms did to it, in order.
class RecordingDocument : public PocketTestDocument
{
public:
    bool AddTabsToSelection(double spacing, int least, int most, bool atStart) override
    {
        tabCalls.push_back({spacing, least, most, atStart});
        return true;
    }
    void RedrawView(bool) override { ++redraws; }
    bool SetCurrentTool(const QString& name) override
    {
        tools.push_back(name.toStdString());
        if (name == QLatin1String("vcToolpathTabTool"))
            tabTool.Activate(nullptr);
        return true;
    }
    // As the job's tool manager does: the tab tool gives up the view first.
    void ActivateSelectTool() override
    {
        tools.push_back("select");
        tabTool.Deactivate(nullptr);
    }

    struct TabCall
    {
        double spacing;
        int least, most;
        bool atStart;
    };
    std::vector<TabCall> tabCalls;
    std::vector<std::string> tools;
    int redraws = 0;
    vcToolpathTabTool tabTool{nullptr};
};

// The toolpath tab: one form at a time; a replaced form is destroyed and deleted later, as the tool box does.
class RecordingHost : public StrategyHost
{
public:
    struct Shown
    {
        int templateId, captionId, iconId;
        bool belowList;
    };

    ~RecordingHost() override { Clear(); }

    CalculatorDocument* GetDocument() override { return withDocument ? &document : nullptr; }
    bool IsWorking() override { return working; }
    bool GetSwapTo3dWhenCalcToolpath() override { return false; }
    bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool belowList) override
    {
        Release();
        shown.push_back({templateId, captionId, iconId, belowList});
        current = form;
        form->Create(unsigned(templateId), &tab);
        return true;
    }
    utTaskPanelDlg* GetToolpathForm() override { return current; }
    void ShowToolpathTab() override
    {
        ++tabRebuilds;
        Release();
    }
    void PostCommand(unsigned id) override { posted.push_back(id); }

    // The form leaves the tab: its window goes at once, the form itself after the present handler.
    void Release()
    {
        if (current)
            utTaskPanelDlg::DeleteForm(current);
        current = nullptr;
    }
    void Clear()
    {
        Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RecordingDocument document;
    bool withDocument = true;
    bool working = false;
    QWidget tab;
    QPointer<utTaskPanelDlg> current;
    std::vector<Shown> shown;
    std::vector<unsigned> posted;
    int tabRebuilds = 0;
};

// The profile form with its data exchange reachable.
class ExchangingProfileForm : public uiProfileMachineForm
{
public:
    using uiProfileMachineForm::uiProfileMachineForm;
    using uiProfileMachineForm::UpdateData;
};

inline void DeleteLater()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ProfileFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(utProfileFileName(), QSettings::IniFormat).clear();
        utSetInMM(true);
        mcGetMaterialBlock().SetBlock(true, 300.0, 200.0, 18.0, BLC, gePoint2(0, 0), Z_TOP);
        ToolpathNameCounterValue(ProfileNameCounter) = 1;
        SetStrategyHost(&host);
        vcCadContour::SetTabDisplay(false);
        vcCadContour::SetStartPointDisplay(false);
    }
    void TearDown() override
    {
        host.Clear();
        SetStrategyHost(nullptr);
        vcToolpathTabTool::SetOpenForm(nullptr);
    }

    // A profile form of the mode shown in the tab as the command or the launcher shows it.
    uiProfileMachineForm* ShowProfile(int mode, uiToolpathDialogData* state = nullptr)
    {
        auto* form = new uiProfileMachineForm(state, mode);
        host.ShowToolpathForm(form, form->GetDialogId(), form->GetCaptionId(), form->GetHeaderBitmapId(), false);
        return form;
    }

    template <class W> static W* Control(QWidget* form, int id)
    {
        return qobject_cast<W*>(static_cast<utTaskPanelDlg*>(form)->GetDlgItem(id));
    }
    static std::vector<QString> PageCaptions(uiProfileMachineForm* form)
    {
        std::vector<QString> captions;
        for (int i = 0; i < form->GetPages()->count(); ++i)
            captions.push_back(form->GetPages()->tabText(i));
        return captions;
    }
    static void Click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static bool Visible(const utTaskPanelDlg* page, int picture)
    {
        const utTaskPanelDlgImage* image = page->FindImage(unsigned(picture));
        return image && image->IsVisible();
    }

    RecordingHost host;
};

} // namespace profileforms_test
