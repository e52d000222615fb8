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
#include <memory>

class QMainWindow;
class QPainter;
class QToolBar;
class QToolButton;

struct fwPaneOptions
{
    bool closable = true;
    bool caption = true;
    bool floatable = true;
    bool operator==(const fwPaneOptions&) const = default;
};

// The look of the caption of a floating pane (docked panes keep the plain caption). The theme draws the whole
// caption bar, the pane's title included.
class fwDockingPaneTheme
{
public:
    virtual ~fwDockingPaneTheme() = default;
    // The height of the caption bar in `font`.
    virtual int GetFloatingCaptionHeight(const QFont& font) const;
    // Draws the caption of a floating pane into `area`: `title` in `font`, `active` when the pane has the focus,
    // `grippers` when the caption shows grip dots.
    virtual void DrawFloatingCaption(QPainter& painter, const QRect& area, const QString& title, const QFont& font,
                                     bool active, bool grippers) const = 0;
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
    // The theme of the pane's floating caption (the manager's), or null.
    const fwDockingPaneTheme* GetTheme() const { return m_theme; }

private:
    friend class fwDockingPaneManager;
    int m_id;
    fwPaneState m_state = fwPaneState::Closed;
    fwPaneOptions m_options;
    int m_width = 0;
    const fwDockingPaneTheme* m_theme = nullptr;
    QWidget* m_emptyTitle = nullptr;     // the caption bar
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

    // The theme of the floating panes' captions (the manager owns it; null: the plain caption).
    void SetTheme(std::unique_ptr<fwDockingPaneTheme> theme);
    const fwDockingPaneTheme* GetTheme() const { return m_theme.get(); }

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
    std::unique_ptr<fwDockingPaneTheme> m_theme;
};
