#pragma once
// What the job document asks of the application object and the main frame, as an interface of the document's
// own: the shell implements it (MainFrame with KorvaneApp), tools and tests plug in the recording frame below.
// The base class is the program without a frame: every step does nothing, the questions answer as a program
// without windows would (not busy, nothing to ask, no form shown).
//
// The document never touches a widget itself; every pane, tool box, posted command and view invalidation goes
// through here.

#include "geometry/geBox2.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class mcMachineProperties;
class vcCadView;

class KorvaneDocFrame
{
public:
    virtual ~KorvaneDocFrame();

    // --- application -----------------------------------------------------------------------------------------
    // Queues the command for the main window, as a menu choice would (the framework's PostMessage of WM_COMMAND).
    virtual void PostCommand(unsigned commandId);
    // The process-wide working count is above 0 (by default the machining model's answer).
    virtual bool IsWorking() const;
    // Refreshes the status bar's selection size (KorvaneApp::UpdateStatusBar).
    virtual void UpdateStatusBar() {}
    // KorvaneApp::CloseDocument: asks with string 152 whether to save a modified job and saves on Yes; with
    // `close` the job is then closed. True when the caller may go on. Here: true (nothing to ask).
    virtual bool CloseDocument(bool /*close*/) { return true; }
    // KorvaneApp::SetStartupMode (false leaves the start-up mode) and KorvaneApp::ShowDrawingTab; each first
    // removes the drawing tool box's form.
    virtual void SetStartupMode(bool /*on*/) {}
    virtual void ShowDrawingTab(bool /*show*/) {}
    // Whether the toolpath tab holds its toolpath list, and the rebuild of that tab (KorvaneApp::ShowToolpathTab).
    virtual bool ToolpathTabHoldsList() const { return false; }
    virtual void ShowToolpathTab() {}
    // Brings the toolpath tab forward (KorvaneApp::OnViewToolpathTab).
    virtual void ViewToolpathTab() {}
    // Rebuilds the start-up pane's tool box and shows a new job setup form for a new job in it (dialog 208 as
    // template and icon, caption string 158 "Definições do Trabalho").
    virtual void ShowNewJobSetupForm() {}
    // Empties the drawing tool box and shows the job setup form there for the job material block that an opened
    // file was given from its extents (dialog 208 as template and icon, caption string 158); `imported` tells
    // that the job came from a vector file.
    virtual void ShowOpenedJobSetupForm(bool /*imported*/) {}
    // Reads the material setup record from the settings section "Material" (LoadToolpathPosData).
    virtual void LoadToolpathPosData() {}
    // KorvaneApp::SimulateToolpath: makes the job's simulation model.
    virtual void SimulateToolpath() {}
    // KorvaneApp::Show3dView and a redraw of the 3D drawable list's view.
    virtual void Show3dView() {}
    virtual void Redraw3dScene() {}
    // The application's machine (its table is drawn around the job in the 2D view); null without one.
    virtual const mcMachineProperties* GetMachineProperties() const { return nullptr; }
    // The program's open-file dialog with the default extension and the filter of the string (text|patterns|..);
    // the chosen path, or empty for Cancel and without a window.
    virtual QString AskOpenFilePath(const QString& /*defaultExtension*/, unsigned /*filterStringId*/) { return {}; }
    // The program's save-file dialog (overwrite question, resizable) with the default extension, the filter of
    // the string and the suggested path; the chosen path, or empty for Cancel and without a window.
    virtual QString AskSaveFilePath(const QString& /*defaultExtension*/, unsigned /*filterStringId*/,
                                    const QString& /*suggested*/)
    {
        return {};
    }
    // The same dialog with the filter given as its text (text|patterns|...|).
    virtual QString AskSaveFilePathFiltered(const QString& /*defaultExtension*/, const QString& /*filter*/,
                                            const QString& /*suggested*/)
    {
        return {};
    }
    // A point of the screen in the client pixels of the view's window; false when it cannot be mapped. Without
    // windows screen and client are the same.
    virtual bool MapScreenToView(vcCadView* /*view*/, const QPoint& screen, QPoint& client) const
    {
        client = screen;
        return true;
    }
    // Runs a clipboard script (the text beginning "-- KORVANE LUA SCRIPT"); with `ask` only after the user agreed
    // on seeing its first lines. True when it ran. Here: nothing runs.
    virtual bool RunClipboardScript(const QByteArray& /*script*/, bool /*ask*/) { return false; }
    // The job setup form is open (most document commands and the 2D view's edits wait for it to close).
    virtual bool IsJobSetupFormOpen() const { return false; }

    // --- main frame ----------------------------------------------------------------------------------------
    // The drawing tool box shows a form.
    virtual bool DrawingToolboxShowsForm() const { return false; }
    // Empties the drawing tool box (KorvaneAppToolbox::RemoveAll) and rebuilds the drawing tab
    // (MainFrame::BuildDrawingTab).
    virtual void ResetDrawingTab() {}
    // Empties the drawing tool box, form and command groups (the clean-up of a closed job).
    virtual void EmptyDrawingToolbox() {}
    // MainFrame::SetStartupMode.
    virtual void SetFrameStartupMode(bool /*on*/) {}
    // Deletes the modeless layer panel and the modeless toolpath list panel when they exist and clears the
    // process-wide pointers to them.
    virtual void DeleteModelessPanels() {}

    // --- views ----------------------------------------------------------------------------------------------
    // Invalidates the window of the view (erasing its background first when asked); a 2D view paints its frame
    // again whole, so there is nothing else to erase.
    virtual void InvalidateView(vcCadView* view, bool erase);
    // vcCadView::ZoomToBox of a 2D view.
    virtual void ZoomToBox(vcCadView* view, const geBox2& box, double margin);
};

// A frame that records every call as one line of its log ("post 32917", "SetStartupMode 0", ...), keeps the
// posted commands apart, and answers from its settings; the views are invalidated and zoomed as the base does. For tools that run the document without a window and
// for tests.
class KorvaneRecordingDocFrame : public KorvaneDocFrame
{
public:
    void PostCommand(unsigned commandId) override;
    // The answer set here, or the working count.
    bool IsWorking() const override { return working || KorvaneDocFrame::IsWorking(); }
    void UpdateStatusBar() override;
    bool CloseDocument(bool close) override;
    void SetStartupMode(bool on) override;
    void ShowDrawingTab(bool show) override;
    bool ToolpathTabHoldsList() const override { return toolpathTabHoldsList; }
    void ShowToolpathTab() override;
    void ViewToolpathTab() override;
    void ShowNewJobSetupForm() override;
    void ShowOpenedJobSetupForm(bool imported) override;
    void LoadToolpathPosData() override;
    void SimulateToolpath() override;
    void Show3dView() override;
    void Redraw3dScene() override;
    const mcMachineProperties* GetMachineProperties() const override { return machine; }
    bool IsJobSetupFormOpen() const override { return jobSetupFormOpen; }
    // Records "AskSaveFilePath <extension>" and answers the front of saveAnswers (none left: Cancel).
    QString AskSaveFilePathFiltered(const QString& defaultExtension, const QString& filter,
                                    const QString& suggested) override;
    // Records "RunClipboardScript ask|run <first line>"; runs nothing.
    bool RunClipboardScript(const QByteArray& script, bool ask) override;
    bool DrawingToolboxShowsForm() const override { return drawingToolboxShowsForm; }
    void ResetDrawingTab() override;
    void EmptyDrawingToolbox() override;
    void SetFrameStartupMode(bool on) override;
    void DeleteModelessPanels() override;
    void InvalidateView(vcCadView* view, bool erase) override;
    void ZoomToBox(vcCadView* view, const geBox2& box, double margin) override;

    // Appends a line to the log (and to the shared log when one is given).
    void Record(const QString& line);

    QStringList log;
    std::vector<unsigned> posted;
    int invalidations = 0;
    // Answers.
    bool working = false;
    bool toolpathTabHoldsList = false;
    bool drawingToolboxShowsForm = false;
    // Answers of CloseDocument, taken from the front; true when empty.
    std::vector<bool> closeAnswers;
    // Called at DeleteModelessPanels (tests look at the document's state at that moment).
    std::function<void()> onDeleteModelessPanels;
    // Called with every line as it is recorded.
    std::function<void(const QString&)> onRecord;
    // Answers of the machine and job setup form questions.
    const mcMachineProperties* machine = nullptr;
    bool jobSetupFormOpen = false;
    QStringList saveAnswers;
    // Where the lines go as well, when set (a log shared with the tools of the same test).
    QStringList* sharedLog = nullptr;
};
