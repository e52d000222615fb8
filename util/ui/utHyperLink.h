#pragma once
// A text control that works as a web link: the link text in link colours, underlined while the mouse is over it,
// a hand cursor, the address as its tooltip, and a click opens the address with the desktop's browser or mail
// program. GotoURL is also used on its own by the program's help and web commands.
//
// Addresses are opened only through the desktop service, as one argument, never through a command line; only
// web (http, https), mail (mailto) and file addresses are opened, anything else is refused.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <functional>

class utHyperLink : public QLabel
{
    Q_OBJECT
public:
    // Underline modes.
    static constexpr int kUnderlineHover = -1;
    static constexpr int kUnderlineNever = 0;
    static constexpr int kUnderlineAlways = 1;
    // The hover check's period.
    static constexpr int kHoverCheckMs = 100;
    // The show command of an ordinary window.
    static constexpr int kShowNormal = 1;

    explicit utHyperLink(QWidget* parent = nullptr);
    explicit utHyperLink(const QString& text, QWidget* parent = nullptr);
    ~utHyperLink() override;

    void SetURL(const QString& url);
    QString GetURL() const { return m_url; }
    void SetColours(const QColor& link, const QColor& visited, const QColor& hover = QColor());
    QColor GetLinkColour() const { return m_linkColour; }
    QColor GetVisitedColour() const { return m_visitedColour; }
    QColor GetHoverColour() const { return m_hoverColour; }
    void SetVisited(bool visited);
    bool GetVisited() const { return m_visited; }
    void SetUnderline(int mode);
    int GetUnderline() const { return m_underline; }
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    bool GetAutoSize() const { return m_autoSize; }
    bool IsMouseOver() const { return m_over; }
    // The colour the text is painted in now.
    QColor CurrentTextColour() const;

    // Prepares the control once its text and address are set (done on first showing at the latest): the address
    // defaults to the text and an empty text shows the address; the fonts, the size fitted to the text, the hand
    // cursor, the tooltip.
    void Attach();
    bool IsAttached() const { return m_attached; }

    // Opens the address; above 32 means it was opened, else an error code of ErrorText's table: 2 (nothing to
    // open, or a file that does not exist), 5 (an address of a kind that is not opened), 31 (no program took it).
    static int GotoURL(const QString& address, int showCommand);
    // The address as a URL: a web or mail address with its scheme, a path as a file address, "www." names as web
    // addresses; an invalid URL for an empty address.
    static QUrl ToUrl(const QString& address);
    // Whether a URL is of a kind that is opened (http, https, mailto, file).
    static bool IsAllowedUrl(const QUrl& url);
    // The text for an error code; "Unknown Error (%d) occurred." for a code without one.
    static QString ErrorText(int code);
    // Shows "Unable to open hyperlink:\n\n" and the code's text.
    void ReportError(int code);

    // How addresses are opened (tests give their own; an empty function restores the desktop service).
    using Opener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(Opener opener);

signals:
    void opened(const QString& url);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Init();
    void CheckHover();
    void EndHover();
    void UpdateColours();
    void FitToText();

    QColor m_linkColour = QColor(0, 0, 238);
    QColor m_visitedColour = QColor(85, 26, 139);
    QColor m_hoverColour = QColor(255, 0, 0);
    bool m_over = false;
    bool m_visited = false;
    int m_underline = kUnderlineHover;
    bool m_autoSize = true;
    QString m_url;
    QFont m_underlineFont;
    QFont m_normalFont;
    QTimer m_hoverTimer;
    bool m_attached = false;
    bool m_pressed = false;
};
