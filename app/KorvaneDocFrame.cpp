/*
 * Gives the document's frame interface its default behaviour and a recording variant. The defaults
 * pass posted commands and the working question to process-wide services and act on a view if it
 * is a 2D view frame. The recording frame turns calls into text lines through Record, which feeds
 * the log, an optional shared log and an optional callback. Questions take their answers from
 * queues filled beforehand, and view calls still reach the base class, so a run without windows
 * keeps working views and leaves a trace in call order.
 */
#include "app/KorvaneDocFrame.h"

#include "machining/mcToolpathHost.h"
#include "util/utMainFrameServices.h"
#include "view2d/vcCadViewFrame.h"

KorvaneDocFrame::~KorvaneDocFrame() = default;

void KorvaneDocFrame::PostCommand(unsigned commandId)
{
    utPostCommand(commandId);
}

bool KorvaneDocFrame::IsWorking() const
{
    return mcHostIsWorking();
}

void KorvaneDocFrame::InvalidateView(vcCadView* view, bool)
{
    // The cast also sorts out null and views of other kinds; for those nothing happens.
    if (auto* frame = dynamic_cast<vcCadViewFrame*>(view))
        frame->Invalidate();
}

void KorvaneDocFrame::ZoomToBox(vcCadView* view, const geBox2& box, double margin)
{
    if (auto* frame = dynamic_cast<vcCadViewFrame*>(view))
        frame->ZoomToBox(box, margin);
}

void KorvaneRecordingDocFrame::Record(const QString& line)
{
    log << line;
    if (sharedLog)
        *sharedLog << line;
    // The callback comes last, so it already finds the line in both logs.
    if (onRecord)
        onRecord(line);
}

void KorvaneRecordingDocFrame::PostCommand(unsigned commandId)
{
    // The number is kept apart from its log line so that it can be read back without parsing text.
    posted.push_back(commandId);
    Record(QStringLiteral("post %1").arg(commandId));
}

void KorvaneRecordingDocFrame::UpdateStatusBar()
{
    Record(QStringLiteral("UpdateStatusBar"));
}

bool KorvaneRecordingDocFrame::RunClipboardScript(const QByteArray& script, bool ask)
{
    Record(QStringLiteral("RunClipboardScript %1 %2")
               .arg(QLatin1String(ask ? "ask" : "run"), QString::fromUtf8(script.left(script.indexOf('\n')))));
    return false;
}

bool KorvaneRecordingDocFrame::CloseDocument(bool close)
{
    bool answer = true;
    // Answers are used up from the front: with {false} queued the first call returns false and the
    // next one true.
    if (!closeAnswers.empty()) {
        answer = closeAnswers.front();
        closeAnswers.erase(closeAnswers.begin());
    }
    Record(QStringLiteral("CloseDocument %1 -> %2").arg(int(close)).arg(int(answer)));
    return answer;
}

void KorvaneRecordingDocFrame::SetStartupMode(bool on)
{
    Record(QStringLiteral("SetStartupMode %1").arg(int(on)));
}

void KorvaneRecordingDocFrame::ShowDrawingTab(bool show)
{
    Record(QStringLiteral("ShowDrawingTab %1").arg(int(show)));
}

void KorvaneRecordingDocFrame::ShowToolpathTab()
{
    Record(QStringLiteral("ShowToolpathTab"));
}

void KorvaneRecordingDocFrame::ViewToolpathTab()
{
    Record(QStringLiteral("ViewToolpathTab"));
}

void KorvaneRecordingDocFrame::ShowNewJobSetupForm()
{
    Record(QStringLiteral("ShowNewJobSetupForm"));
}

void KorvaneRecordingDocFrame::ShowOpenedJobSetupForm(bool imported)
{
    Record(QStringLiteral("ShowOpenedJobSetupForm %1").arg(imported ? 1 : 0));
}

void KorvaneRecordingDocFrame::LoadToolpathPosData()
{
    Record(QStringLiteral("LoadToolpathPosData"));
}

QString KorvaneRecordingDocFrame::AskSaveFilePathFiltered(const QString& defaultExtension, const QString&,
                                                          const QString&)
{
    Record(QStringLiteral("AskSaveFilePath %1").arg(defaultExtension));
    // Each call uses up one answer; an empty queue gives an empty path, which callers treat as
    // Cancel.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

void KorvaneRecordingDocFrame::SimulateToolpath()
{
    Record(QStringLiteral("SimulateToolpath"));
}

void KorvaneRecordingDocFrame::Show3dView()
{
    Record(QStringLiteral("Show3dView"));
}

void KorvaneRecordingDocFrame::Redraw3dScene()
{
    Record(QStringLiteral("Redraw3dScene"));
}

void KorvaneRecordingDocFrame::ResetDrawingTab()
{
    Record(QStringLiteral("ResetDrawingTab"));
}

void KorvaneRecordingDocFrame::EmptyDrawingToolbox()
{
    Record(QStringLiteral("EmptyDrawingToolbox"));
}

void KorvaneRecordingDocFrame::SetFrameStartupMode(bool on)
{
    Record(QStringLiteral("SetFrameStartupMode %1").arg(int(on)));
}

void KorvaneRecordingDocFrame::DeleteModelessPanels()
{
    Record(QStringLiteral("DeleteModelessPanels"));
    // Runs after the line is logged, so lines recorded by the callback follow it.
    if (onDeleteModelessPanels)
        onDeleteModelessPanels();
}

void KorvaneRecordingDocFrame::InvalidateView(vcCadView* view, bool erase)
{
    ++invalidations;
    Record(QStringLiteral("InvalidateView %1").arg(int(erase)));
    KorvaneDocFrame::InvalidateView(view, erase);
}

void KorvaneRecordingDocFrame::ZoomToBox(vcCadView* view, const geBox2& box, double margin)
{
    KorvaneDocFrame::ZoomToBox(view, box, margin);
    Record(QStringLiteral("ZoomToBox %1 %2 %3 %4 %5")
               .arg(box.MinX())
               .arg(box.MinY())
               .arg(box.MaxX())
               .arg(box.MaxY())
               .arg(margin));
}
