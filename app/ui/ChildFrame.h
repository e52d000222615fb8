#pragma once
// The window of one of the job's views in the main frame's tabbed views: created at 0,0 a little larger than the
// main window's normal size, always maximised while it is the topmost child, handing the focus to its view, and
// titled by its job. Its tab asks it for the caption: its own title text, cut to 255 characters, or none (the tab
// then shows the job's title, or else the window text).

#include <QMdiSubWindow>
#include <QString>

#include <optional>

class QMainWindow;

class ChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    // The longest tab caption.
    static constexpr int kMaxTabCaption = 255;

    explicit ChildFrame(QWidget* parent = nullptr);
    ~ChildFrame() override;

    // The frame's place before it shows: 0,0 and the main window's normal size plus 20 in both directions, or
    // 4000 x 4000 without a main window (or a placement that cannot be read).
    static QRect InitialGeometry(const QMainWindow* mainWindow);
    void PreCreateWindow(const QMainWindow* mainWindow);

    // Hosts `view` (its sunken edge taken off); false without a view.
    bool OnCreateClient(QWidget* view);

    // Shows the frame maximised when it is the topmost child of its views area, otherwise by `state`.
    void ActivateFrame(Qt::WindowState state = Qt::WindowNoState);
    bool IsTopmostChild() const;

    // The frame's own title text (empty by default).
    void SetOwnTitle(const QString& title);
    QString GetOwnTitle() const { return m_ownTitle; }
    // The window's title from the job's title: the job's title, then " - " and the frame's own text when that is
    // not empty; without a job (nullopt) the own text.
    void OnUpdateFrameTitle(const std::optional<QString>& documentTitle, bool addToTitle = true);
    // The tab's caption request: the own title cut to its first 255 characters, or nullopt when it is empty.
    std::optional<QString> GetTabCaption() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab leave the view for the next control of the main window that takes the focus with Tab (a
    // sub-window would otherwise keep the focus among its own children: the view alone).
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_ownTitle;
};
