#pragma once
// What the material and job setup form tests share: a host that records what the forms ask of the program and
// shows their forms in a panel of its own, a job that records what is done to it (its drawing's transforms
// composed into one matrix), a timer the test fires by hand, and typing and clicking helpers.

#include "drawing/veEntityGroup.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/SheetForm.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

class SetupFormJob : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }

    bool HasSimulation() override { return simulation; }
    void SimulateToolpath() override
    {
        log << QStringLiteral("simulate");
        simulation = true;
    }
    void DeleteSimulation() override
    {
        log << QStringLiteral("delete simulation");
        simulation = false;
    }
    void RedrawView(bool) override { ++redraws; }
    bool IsMaterialBlockShown() override { return blockShown; }
    void ShowMaterialBlock(bool show, bool) override
    {
        log << QStringLiteral("block %1").arg(int(show));
        blockShown = show;
    }
    bool Is3dOriginShown() override { return originShown; }
    void Show3dOrigin(bool show, bool) override
    {
        log << QStringLiteral("origin %1").arg(int(show));
        originShown = show;
    }
    void Redraw3dScene() override { log << QStringLiteral("redraw 3d"); }
    void SetModifiedFlag(bool on) override { modified = on; }
    void SetIntParameter(const char* name, int value) override
    {
        log << QStringLiteral("%1=%2").arg(QString::fromLatin1(name)).arg(value);
    }
    void ClearWrappedModel() override { log << QStringLiteral("unwrap"); }
    void SetPaneLayoutFlag(bool on) override { paneLayout = on; }
    void ClearSelection() override { log << QStringLiteral("clear selection"); }
    geBox2 GetDrawingBounds() override { return bounds; }
    void TransformAllObjects(const geMatrix3& m) override
    {
        drawing = m * drawing;
        ++transforms;
    }
    void ZoomToJob(double) override { ++zooms; }

    QStringList log;
    bool simulation = false;
    bool blockShown = true;
    bool originShown = true;
    bool modified = false;
    bool paneLayout = true;
    int redraws = 0;
    int transforms = 0;
    int zooms = 0;
    geBox2 bounds;
    // Every transform applied to the drawing so far, composed.
    geMatrix3 drawing = IdentityMatrix2D();
};

class SetupFormHost : public StrategyHost
{
public:
    SetupFormHost()
    {
        panel.setLayout(new QVBoxLayout);
        panel.resize(320, 1000);
        panel.show();
    }
    ~SetupFormHost() override { Drop(); }

    CalculatorDocument* GetDocument() override { return job; }
    bool IsWorking() override { return working; }
    void RedrawDrawingTab() override { ++drawingTabRedraws; }
    void Refresh3dView() override { log << QStringLiteral("refresh 3d"); }
    void UpdateStatusBar() override { log << QStringLiteral("status bar"); }
    void ShowToolpathTab() override
    {
        log << QStringLiteral("toolpath tab");
        removed = true;
    }
    void PostCommand(unsigned id) override { log << QStringLiteral("post %1").arg(id); }
    void SetStartupMode(bool on) override { log << QStringLiteral("startup %1").arg(int(on)); }
    void ShowSimulationModel() override { log << QStringLiteral("simulation model"); }
    bool ShowToolpathForm(utTaskPanelDlg* f, int templateId, int captionId, int iconId, bool belowList) override
    {
        shown = QStringLiteral("toolpath %1 %2 %3 %4").arg(templateId).arg(captionId).arg(iconId).arg(int(belowList));
        return Show(f, templateId);
    }
    bool ShowSetupForm(utTaskPanelDlg* f, int templateId, int captionId, int iconId, bool startupPane) override
    {
        shown = QStringLiteral("setup %1 %2 %3 %4").arg(templateId).arg(captionId).arg(iconId).arg(int(startupPane));
        return Show(f, templateId);
    }
    void RemoveSetupForm(bool startupPane) override
    {
        log << QStringLiteral("remove %1").arg(startupPane ? QStringLiteral("startup") : QStringLiteral("drawing"));
        removed = true;
    }

    bool Show(utTaskPanelDlg* f, int templateId)
    {
        if (!canShow)
            return false;
        Drop();
        form = f;
        f->Create(unsigned(templateId), &panel);
        panel.layout()->addWidget(f);
        panel.layout()->activate();
        return true;
    }
    // Deletes the shown form as the tool box would once control is back in the event loop.
    void Drop()
    {
        delete form.data();
        form = nullptr;
        removed = false;
    }

    QWidget panel;
    QPointer<utTaskPanelDlg> form;
    SetupFormJob* job = nullptr;
    bool working = false;
    bool canShow = true;
    bool removed = false;
    int drawingTabRedraws = 0;
    QString shown;
    QStringList log;
};

// A timer the test fires: records every start.
class ManualTimer : public SheetFormTimer
{
public:
    explicit ManualTimer(std::vector<int>* starts) : m_starts(starts) {}
    void Start(int milliseconds) override
    {
        m_starts->push_back(milliseconds);
        m_active = true;
    }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }
    // The tick, when the timer runs.
    bool Fire()
    {
        if (!m_active)
            return false;
        timeout();
        return true;
    }

private:
    std::vector<int>* m_starts;
    bool m_active = false;
};

// A toolpath without moves: it cuts nowhere, so only a changed material setup is warned about.
inline mcToolpath* MovelessToolpath(const QString& name)
{
    return new mcToolpath(name, nullptr, mcToolpathPosData(), nullptr);
}

// Replaces the text of the edit as a user does: select it all and type.
inline void Type(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // A radio or check box takes the click on its indicator (its text may end before the middle of its width).
    const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    const QPoint at = indicator ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// The name assistive tools read for each control (its accessible name, else its buddy label's text).
struct AccessibleField
{
    int id;
    const char* name;
};
inline void ExpectAccessibleNames(const utTaskPanelDlg* form, std::initializer_list<AccessibleField> fields)
{
    for (const AccessibleField& field : fields) {
        QWidget* control = form->GetDlgItem(field.id);
        ASSERT_NE(control, nullptr) << field.id;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << field.id;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(field.name)) << field.id;
    }
}

// The process-wide state the forms touch, set to a known job and put back afterwards.
class MaterialFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStrategyHost(&host);
        utSetMessageSink(&messages);
        savedBlock = mcGetMaterialBlock();
        DeleteToolpathPosData();
        host.job = &job;
    }
    void TearDown() override
    {
        host.Drop();
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock() = savedBlock;
        DeleteToolpathPosData();
        SetSheetFormTimerFactory(nullptr);
        utSetMessageSink(nullptr);
        SetStrategyHost(nullptr);
    }
    // A millimetre job: width x height x thickness with its datum at the lower left corner in (x, y).
    static void SetJob(bool inMM, double width, double height, double thickness, mcMBZOrigin z = Z_TOP,
                       gePoint2 datum = gePoint2(0.0, 0.0), mcMBXYOrigin mode = BLC)
    {
        mcGetMaterialBlock() = mcMaterialBlock();
        ASSERT_TRUE(mcGetMaterialBlock().SetBlock(inMM, width, height, thickness, mode, datum, z));
        ASSERT_EQ(InMM(), inMM);
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& m : messages.messages)
            texts << m.text;
        return texts;
    }

    SetupFormHost host;
    SetupFormJob job;
    utRecordingMessageSink messages;
    mcMaterialBlock savedBlock;
};
