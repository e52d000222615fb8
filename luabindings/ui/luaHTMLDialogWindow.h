#pragma once
// The window of a gadget's HTML dialog: a modal dialog whose web view fills it without margins. It shows the
// framework's default page, loads the script's page when that has loaded, writes the declared values into the
// script's page when that has loaded in turn, and hands the page's clicks (with its current values) to the
// dialog's model. Only local files are loaded: navigation to any other scheme is refused and requests for
// anything but local files are blocked, so the channel to the program is never offered to a remote page.

#include <QDialog>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class luaHTML_Dialog;
class luaHTMLDialogPage;

class luaHTMLDialogBridge : public QObject
{
    Q_OBJECT

public:
    explicit luaHTMLDialogBridge(QObject* parent) : QObject(parent) {}
    // The page's clicks: kind "ok", "cancel", "directory", "tool" or "editor", the element's id and the page's
    // current values (kfxCollect()'s JSON).
    Q_INVOKABLE void clicked(const QString& kind, const QString& id, const QString& values);

signals:
    void Clicked(const QString& kind, const QString& id, const QString& values);
};

class luaHTMLDialogWindow : public QDialog
{
    Q_OBJECT

public:
    luaHTMLDialogWindow(luaHTML_Dialog& model, QWidget* parent);
    ~luaHTMLDialogWindow() override;

    // The window being shown (null when none), for the tests that drive it.
    static luaHTMLDialogWindow* Shown();
    QWebEngineView* View() const { return m_view; }
    luaHTML_Dialog& Model() const { return m_model; }

private:
    void OnLoadFinished(bool ok);
    void OnClicked(const QString& kind, const QString& id, const QString& values);
    void WriteValuesToPage();

    luaHTML_Dialog& m_model;
    QWebEngineProfile* m_profile = nullptr;
    luaHTMLDialogPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
};
