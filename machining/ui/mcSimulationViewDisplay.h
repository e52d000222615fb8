#pragma once
// The simulation's display in the program: the 3D view shows the simulation model's shaded image, the status bar
// carries the progress bar with its Cancel button, and the main frame's tool windows are switched off and on
// through the callback the frame gives. The clock is a steady millisecond clock; pumping processes the waiting
// window events, so that Cancel can be pressed and the view repainted while the simulation runs.
//
// The model's cells are rendered into the view's image buffer (the whole model, or the pixels a changed region
// covers) and that part of the buffer is presented. The tool's outline is drawn into the buffer in grey and taken
// away by rendering its pixels from the model again, so that no stale picture ever covers freshly cut cells.

#include "machining/mcSimulationDisplay.h"
#include "machining/mcSimulationPostProcessor.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>

class cmMeshModel;
class mcToolpath;
class mcToolpathOutput;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;
class rlfDrawableRelief;
class y3dGraphicsView;
class y3dViewCore;

class mcSimulationViewDisplay : public mcSimulationDisplay
{
public:
    // The grey of the tool's outline (0.4, 0.4, 0.4).
    static constexpr int kToolGrey = 102;

    // `statusBar` may be null (no bar is shown; Cancel is then never pressed); `enableToolWindows` may be empty.
    mcSimulationViewDisplay(y3dViewCore* view, rlfDrawableRelief* model, QStatusBar* statusBar,
                            std::function<void(bool)> enableToolWindows);
    ~mcSimulationViewDisplay() override;

    uint32_t GetTickCount() override;
    void PumpMessages() override;
    void OpenProgress(const QString& caption, int steps, bool cancellable) override;
    void SetProgressPosition(int percent) override;
    bool IsCancelPressed() override { return m_cancelled; }
    void CloseProgress() override;
    void EnableToolWindows(bool enable) override;
    void SetOverlayShown(bool shown) override;
    void RenderModel() override;
    void RenderModelRegion(const geBox3& region) override;
    void RestoreImage(const QRect& rect) override;
    QRect DrawToolOutline(const std::vector<gePoint3>& outline, const gePoint3& position) override;
    // Drawing into the image buffer needs no flush of its own.
    bool WantsFlush() override { return false; }
    void FlushDrawing() override {}
    void InvalidateView() override;
    void RedrawAll() override;

    // The widgets of the bar while it is open (null otherwise), for the frame and for tests.
    QProgressBar* GetProgressBar() const { return m_bar; }
    QPushButton* GetCancelButton() const { return m_cancel; }

private:
    void Present(int left, int top, int right, int bottom);

    y3dViewCore* m_view;
    rlfDrawableRelief* m_model;
    QPointer<QStatusBar> m_statusBar;
    std::function<void(bool)> m_enableToolWindows;
    QElapsedTimer m_clock;
    QWidget* m_panel = nullptr;
    QLabel* m_caption = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

// What the program's toolpath host hands mcToolpath::Simulate: the simulation output of the toolpath over the
// model, shown in the view (when it is the program's 3D view; the model is drawn when it is a relief drawable)
// with its bar in the status bar, cancellable, owning its display. Null when the tool cannot be copied.
std::unique_ptr<mcToolpathOutput> mcCreateViewSimulationOutput(mcToolpath* toolpath, cmMeshModel* model,
                                                               y3dGraphicsView* view, QStatusBar* statusBar,
                                                               std::function<void(bool)> enableToolWindows,
                                                               bool showTool,
                                                               const mcSimulationPostProcessor::Display& display);
