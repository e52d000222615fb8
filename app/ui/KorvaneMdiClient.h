#pragma once
// The main frame's views area: the job's views as tabs, each in a ChildFrame, and, while no view covers it, the
// program's picture centred in the empty area at its own size (never before the area has had its first size, nor
// while the splash window shows).

#include <QImage>
#include <QMdiArea>

#include <optional>

class QMainWindow;
class QMdiSubWindow;
class QTabBar;

class KorvaneMdiClient : public QMdiArea
{
    Q_OBJECT
public:
    // The picture the main frame gives its views area (404 x 150).
    static constexpr int kBackgroundBitmap = 224;

    explicit KorvaneMdiClient(QMainWindow* mainWindow);
    ~KorvaneMdiClient() override;

    // Loads the bitmap (with its alpha channel) as the background picture; false when it does not exist.
    bool SetBackgroundBitmap(int bitmapId);
    int GetBackgroundBitmapId() const { return m_bitmapId; }
    QSize GetBackgroundBitmapSize() const { return QSize(m_bitmapWidth, m_bitmapHeight); }
    // The client size of the last resize (0 x 0 before the first).
    QSize GetClientSize() const { return QSize(m_clientWidth, m_clientHeight); }
    // Where the picture goes in a client of the stored size: ((client - picture) / 2) in integer halves; nullopt
    // while nothing is drawn (no picture, no size yet, or the splash window showing).
    std::optional<QPoint> BackgroundPicturePosition() const;

    // Every view comes in a ChildFrame of its own: placed by ChildFrame::PreCreateWindow, hosting the view.
    QMdiSubWindow* addSubWindow(QWidget* view, Qt::WindowFlags flags = Qt::WindowFlags());
    // The tab captions again from the frames' caption requests.
    void UpdateTabCaptions();
    QTabBar* GetTabBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMainWindow* m_mainWindow;
    QImage m_picture;
    int m_bitmapId = -1;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};
