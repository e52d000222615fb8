#pragma once
// Docking panes of a main window: fixed-width panes docked at the left or right edge (never top or bottom), each
// with its options (closable, captioned, floatable) and one of three states: open, hidden (collapsed to the
// frame's edge, where a button named by the pane's title shows it again) and closed (gone, with no button). A pane
// asks for its window the first time it shows. The layout (each pane's state, side and floating place) goes into
// bytes of our own that a later run restores; they are checked whole before anything changes, and bytes that do
// not restore leave the layout as it was.

#include <QDockWidget>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QMainWindow;
class QToolBar;
class QToolButton;

struct fwPaneOptions
{
    bool closable = true;
    bool caption = true;
    bool floatable = true;
    bool operator==(const fwPaneOptions&) const = default;
};

enum class fwPaneState
{
    Open,
    Hidden,
    Closed
};

class fwDockingPane : public QDockWidget
{
    Q_OBJECT
public:
    fwDockingPane(int id, const QString& title, QWidget* parent);
    int GetId() const { return m_id; }
    fwPaneState GetState() const { return m_state; }
    const fwPaneOptions& GetOptions() const { return m_options; }
    int GetFixedWidth() const { return m_width; }

private:
    friend class fwDockingPaneManager;
    int m_id;
    fwPaneState m_state = fwPaneState::Closed;
    fwPaneOptions m_options;
    int m_width = 0;
    QWidget* m_emptyTitle = nullptr; // the caption bar
    QToolButton* m_edgeButton = nullptr; // while hidden
};

class fwDockingPaneManager : public QObject
{
    Q_OBJECT
public:
    // Gives the window of a pane that shows on the screen for the first time (null: the pane stays empty for now).
    using WindowRequest = std::function<QWidget*(int paneId)>;

    explicit fwDockingPaneManager(QMainWindow* frame);
    ~fwDockingPaneManager() override;

    void SetWindowRequest(WindowRequest request) { m_request = std::move(request); }

    // A new pane, open, at `side` (left or right) with a fixed width in pixels.
    fwDockingPane* CreatePane(int id, const QString& title, Qt::DockWidgetArea side, int width,
                              const fwPaneOptions& options);
    fwDockingPane* FindPane(int id) const;
    fwPaneState GetState(int id) const;
    bool IsOpen(int id) const { return GetState(id) == fwPaneState::Open; }

    // Opens the pane (from hidden or closed) and raises it; false when there is no such pane.
    bool ShowPane(int id);
    // Collapses an open pane to the frame's edge.
    bool HidePane(int id);
    bool ClosePane(int id);
    void SetOptions(int id, const fwPaneOptions& options);

    // The layout as bytes, and back; false (the layout unchanged) when the bytes do not restore.
    QByteArray SaveState() const;
    bool RestoreState(const QByteArray& bytes);

    // The edge bar of collapsed panes at `side`.
    QToolBar* GetEdgeBar(Qt::DockWidgetArea side) const;

signals:
    void paneStateChanged(int paneId, fwPaneState state);

private:
    void SetState(fwDockingPane* pane, fwPaneState state);
    void ApplyOptions(fwDockingPane* pane);
    void UpdateEdgeBars();
    Qt::DockWidgetArea SideOf(fwDockingPane* pane) const;

    QMainWindow* m_frame;
    WindowRequest m_request;
    std::map<int, fwDockingPane*> m_panes;
    QToolBar* m_leftBar = nullptr;
    QToolBar* m_rightBar = nullptr;
    bool m_restoring = false;
};
