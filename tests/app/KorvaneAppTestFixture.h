#pragma once
// The application started for a test: an installation folder of its own with the built resource pack, empty
// settings and defaults, no splash, the subsystem hooks of the program before its subsystems, a recording message
// sink; the main frame ready. `App` is the application class (a subclass answers the file dialogs).

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "strategies/ui/SheetForm.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

template <class App = KorvaneApp> class KorvaneAppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkpath("Exec");
        QDir(dir.path()).mkpath("Common");
        QFile::remove(utProfileFileName());
        ForgetAppDefaults();
        KorvaneSetSubsystemHooks(&hooks);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KFX_BINARY_DIR "/install/Common/KerfixProRes.rcc"),
                                dir.filePath("Common/KerfixProRes.rcc")));
        app.SetModulePath(dir.filePath("Exec/kerfix"));
        app.SetSplashWait(0);
        QFile::remove(dir.filePath("Exec/NoSplash.txt"));
        utWriteProfileInt(QStringLiteral("Settings"), QStringLiteral("ShowSplashScreen"), 0);
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        Started();
        Settle();
    }
    void TearDown() override
    {
        if (frame)
            app.ExitInstance();
        KorvaneSetSubsystemHooks(nullptr);
        UnloadResourceLibrary();
        utSetInstallFolder(QString());
        QCoreApplication::setApplicationName(QString());
    }
    // What a test does to the main frame once it exists (its size, showing it).
    virtual void Started() {}

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    // The command as a menu choice posts it, and the events it causes.
    void Post(unsigned id)
    {
        frame->PostCommand(id);
        Settle();
    }
    // File New, its job setup form accepted as a user fills it in first: a millimetre job of 1000 x 1000 x 20.
    void NewJob()
    {
        Post(KorvaneApp::kFileNewCommand);
        ASSERT_NE(app.GetCadDoc(), nullptr);
        AcceptNewJobSetup();
    }
    void AcceptNewJobSetup()
    {
        auto* form = qobject_cast<SheetForm*>(frame->GetStartupToolbox().GetDialog());
        ASSERT_NE(form, nullptr) << "a new job shows its setup form in the start-up pane";
        form->Radio(SheetForm::kMillimetresRadio)->click();
        form->Edit(SheetForm::kWidthEdit)->setText(QStringLiteral("1000"));
        form->Edit(SheetForm::kHeightEdit)->setText(QStringLiteral("1000"));
        form->Edit(SheetForm::kThicknessEdit)->setText(QStringLiteral("20"));
        form->Button(SheetForm::kOkButton)->click();
        Settle();
    }

    QTemporaryDir dir;
    KorvaneSubsystemHooks hooks;
    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    App app;
    MainFrame* frame = nullptr;
};
