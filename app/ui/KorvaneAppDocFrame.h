#pragma once
// The running program's side of the job document: the frame the document calls, handing every call to the
// application object (KorvaneApp) or the main window (MainFrame). The views are invalidated and zoomed as the
// base class does it.

#include "app/KorvaneDocFrame.h"

class KorvaneApp;
class MainFrame;

class KorvaneAppDocFrame : public KorvaneDocFrame
{
public:
    explicit KorvaneAppDocFrame(KorvaneApp* app) : m_app(app) {}

    void PostCommand(unsigned commandId) override;
    bool IsWorking() const override;
    void UpdateStatusBar() override;
    bool CloseDocument(bool close) override;
    void SetStartupMode(bool on) override;
    void ShowDrawingTab(bool show) override;
    // The application's machine, whose table the 2D view draws around the job.
    const mcMachineProperties* GetMachineProperties() const override;
    bool DrawingToolboxShowsForm() const override;
    void ResetDrawingTab() override;
    void EmptyDrawingToolbox() override;
    void SetFrameStartupMode(bool on) override;
    // KorvaneApp::Show3dView, and a repaint of the 3D view when there is one.
    void Show3dView() override;
    void Redraw3dScene() override;
    // A new job's setup form in the start-up pane, an opened drawing's in the drawing tab; whether a job setup
    // form is open.
    void ShowNewJobSetupForm() override;
    void ShowOpenedJobSetupForm(bool imported) override;
    bool IsJobSetupFormOpen() const override;
    // The application's open-file dialog; the 2D view's viewport pixels of a screen point.
    QString AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId) override;
    // Qt's own save-file dialog over the main window.
    QString AskSaveFilePath(const QString& defaultExtension, unsigned filterStringId,
                            const QString& suggested) override;
    QString AskSaveFilePathFiltered(const QString& defaultExtension, const QString& filter,
                                    const QString& suggested) override;
    // With `ask`, the question showing the script's first lines (No the default) first.
    bool RunClipboardScript(const QByteArray& script, bool ask) override;
    bool MapScreenToView(vcCadView* view, const QPoint& screen, QPoint& client) const override;
    // The layer panel goes with the job.
    void DeleteModelessPanels() override;

private:
    MainFrame* Frame() const;
    KorvaneApp* m_app;
};
