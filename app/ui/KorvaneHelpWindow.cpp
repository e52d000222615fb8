#include "app/ui/KorvaneHelpWindow.h"

#include "util/ui/utHyperLink.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

namespace {

constexpr int kWindowWidth = 900;
constexpr int kWindowHeight = 700;
constexpr int kQueryTimeoutMs = 3000;

KorvaneHelpWindow::BrowserQuery& Query()
{
    static KorvaneHelpWindow::BrowserQuery query;
    return query;
}

QPointer<QTextBrowser>& Window()
{
    static QPointer<QTextBrowser> window;
    return window;
}

bool AskXdgMime()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

// `widget` is `owner` or one of its children, windows of their own included (QWidget::isAncestorOf stops at them).
bool BelongsTo(const QWidget* widget, const QWidget* owner)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == owner)
            return true;
    return false;
}

} // namespace

namespace KorvaneHelpWindow {

void SetBrowserQuery(BrowserQuery query)
{
    Query() = std::move(query);
}

bool HasDesktopBrowser()
{
    return Query() ? Query()() : AskXdgMime();
}

QTextBrowser* GuideWindow()
{
    return Window().data();
}

Shown ShowPage(const QString& page, QWidget* parent)
{
    const QFileInfo info(page);
    if (!info.isFile())
        return Shown::NotFound;
    if (HasDesktopBrowser() && utHyperLink::GotoURL(info.absoluteFilePath(), utHyperLink::kShowNormal) > 32)
        return Shown::Browser;
    QPointer<QTextBrowser>& window = Window();
    // Over a modal dialog the guide belongs to the dialog, or the dialog would keep the reader from scrolling it.
    QWidget* modal = QApplication::activeModalWidget();
    if (window && modal && !BelongsTo(window, modal))
        window->setParent(modal, window->windowFlags());
    if (!window) {
        window = new QTextBrowser(modal ? modal : parent);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // An open guide does not keep the program running once its main window has closed.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setOpenLinks(true);
        // Pages of the guide open here; addresses outside it go to the desktop.
        window->setOpenExternalLinks(true);
        window->setWindowTitle(QStringLiteral("Ajuda"));
        window->setAccessibleName(QStringLiteral("Ajuda"));
        window->resize(kWindowWidth, kWindowHeight);
    }
    // When the dialog closes the guide stays open, a window of its own again.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        QObject::connect(dialog, &QDialog::finished, window, [guide = window.data(), dialog] {
            if (!BelongsTo(guide, dialog))
                return;
            const bool shown = guide->isVisible();
            guide->setParent(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr, guide->windowFlags());
            if (shown)
                guide->show();
        });
    }
    window->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
    return Shown::Window;
}

} // namespace KorvaneHelpWindow
