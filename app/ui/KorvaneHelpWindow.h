#pragma once
// The user guide's pages (the installation's "Help" folder): shown in the desktop's web browser when the desktop
// has one for HTML pages, else in a window of the program's own, one for the whole run, that follows the guide's
// links.

#include <QString>

#include <functional>

class QTextBrowser;
class QWidget;

namespace KorvaneHelpWindow {

// Where a page went.
enum class Shown { NotFound, Browser, Window };

// Shows `page` (a local file). The browser is used when `HasDesktopBrowser` says so and the desktop takes the
// page; otherwise, and when the desktop refuses it, the program's own window shows it. A missing page shows
// nothing. Opened over a modal dialog the window belongs to the dialog while it is open (so that it can be read
// and scrolled) and stays open, on its own, when the dialog closes.
Shown ShowPage(const QString& page, QWidget* parent = nullptr);

// The program's own guide window, made on first use (null before).
QTextBrowser* GuideWindow();

// Whether the desktop names a program for HTML pages (xdg-mime's default for text/html). Tests replace it.
using BrowserQuery = std::function<bool()>;
void SetBrowserQuery(BrowserQuery query);
bool HasDesktopBrowser();

} // namespace KorvaneHelpWindow
