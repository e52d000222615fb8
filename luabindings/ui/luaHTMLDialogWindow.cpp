/*
 * Runs a modal web view dialog and carries values between its page and a luaHTML_Dialog model. The
 * constructor sets up profile, page, channel and view before it starts the first load, and from
 * then on the load signals and the page's clicks drive the window. The model's load state decides
 * which navigation is accepted and when values are written. Clicks read the page into the model
 * first and then close the window or run a picker. The model outlives the window, so results are
 * taken from it after exec() returns.
 */
#include "luabindings/ui/luaHTMLDialogWindow.h"

#include "luabindings/luaHTML_Dialog.h"
#include "util/utMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {
// Set by the constructor. The destructor clears it only if it still points to that window, so a
// window opened later keeps its entry.
luaHTMLDialogWindow* g_shown = nullptr;

// The name under which the page reaches the program.
const char* const kBridgeName = "kfxDialog";

// The data scheme is needed because setHtml() loads its text through a data: URL; without it the
// default page would be blocked.
bool IsLocal(const QUrl& url)
{
    return url.isLocalFile() || url.scheme() == QLatin1String("data");
}

// Everything but local files (and the default page's data) is blocked.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { info.block(!IsLocal(info.requestUrl())); }
};

// The dialog units of template 488 in pixels, as the framework maps them: a quarter of the average character
// width across, an eighth of the character height down.
QSize TemplateSize(const QFont& font)
{
    const QFontMetrics m(font);
    // The average over 52 letters, rounded to the nearest pixel: an advance of 338 gives 338 / 26
    // = 13, then (13 + 1) / 2 = 7, for a true average of 6.5.
    const int baseX =
        (m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int baseY = m.height();
    // Multiplied before dividing, because baseX / 4 alone would cut 7 / 4 down to 1.
    return QSize(luaHTML_Dialog::kTemplateWidthUnits * baseX / 4, luaHTML_Dialog::kTemplateHeightUnits * baseY / 8);
}

// Handed to the model as a plain function with no window of its own, so it takes its parent from
// g_shown. A cancelled choice gives an empty string.
QString ChooseFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(g_shown, QString(), start, QFileDialog::ShowDirsOnly);
}

// True only when the page's "ok" was accepted; cancel, Escape and closing the window all give
// false.
bool RunWindow(luaHTML_Dialog& model)
{
    luaHTMLDialogWindow window(model, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}

// Installed when the program starts (the library is linked whole).
const bool s_installed = (luaSetHtmlDialogRunner(&RunWindow), true);
} // namespace

// The script's page only, and the default page before it.
class luaHTMLDialogPage : public QWebEnginePage
{
public:
    luaHTMLDialogPage(QWebEngineProfile* profile, luaHTML_Dialog& model, QObject* parent)
        : QWebEnginePage(profile, parent), m_model(model)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // A data: page passes only while the load state is 0, so the script's page cannot move on
        // to one after that.
        return url.isLocalFile() || (url.scheme() == QLatin1String("data") && m_model.GetLoadState() == 0);
    }
    // Null means that links and scripts asking for a new window get none.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    luaHTML_Dialog& m_model;
};

// Called from the page through the channel. It only emits the signal, so the work is done after
// this call has returned.
void luaHTMLDialogBridge::clicked(const QString& kind, const QString& id, const QString& values)
{
    emit Clicked(kind, id, values);
}

luaHTMLDialogWindow::luaHTMLDialogWindow(luaHTML_Dialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    g_shown = this;
    setModal(true);
    setAccessibleName(model.GetTitle().isEmpty() ? QStringLiteral("HTML_Dialog") : model.GetTitle());
    if (!model.GetTitle().isEmpty())
        setWindowTitle(model.GetTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_profile = new QWebEngineProfile(this); // off the record: nothing of the page is kept
    m_profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(m_profile));
    m_page = new luaHTMLDialogPage(m_profile, model, this);
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_channel = new QWebChannel(this);
    auto* bridge = new luaHTMLDialogBridge(this);
    m_channel->registerObject(QString::fromLatin1(kBridgeName), bridge);
    m_page->setWebChannel(m_channel);
    // Queued because OnClicked may open another dialog or close this one, which should not happen
    // inside the channel's own call.
    connect(bridge, &luaHTMLDialogBridge::Clicked, this, &luaHTMLDialogWindow::OnClicked, Qt::QueuedConnection);

    // Qt's client script must stand before the collector script, which needs it to reach the
    // bridge.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelScript.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelScript.readAll());
    QWebEngineScript script;
    script.setName(QStringLiteral("kfxDialog"));
    // Runs before the page's own scripts and in the same world as they do, which is also the one
    // setWebChannel() uses by default.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source + model.CollectorScript(QString::fromLatin1(kBridgeName)));
    m_page->scripts().insert(script);

    m_view = new QWebEngineView(this);
    m_view->setAccessibleName(QStringLiteral("Página"));
    m_view->setAcceptDrops(false);
    m_view->setPage(m_page);
    layout->addWidget(m_view);

    // A shortcut of the window works while the web view has the keyboard focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);

    // Both sizes must be set; a single one is ignored and the template's size is used.
    if (model.GetWindowWidth() > 0 && model.GetWindowHeight() > 0)
        resize(model.GetWindowWidth(), model.GetWindowHeight());
    else
        resize(TemplateSize(font()));

    // The state is reset and the signal connected before the first load starts, since both the
    // navigation check and OnLoadFinished depend on the state.
    model.BeginShowing();
    connect(m_page, &QWebEnginePage::loadFinished, this, &luaHTMLDialogWindow::OnLoadFinished);
    m_page->setHtml(QString::fromLatin1(luaHTML_Dialog::kDefaultPage));
}

luaHTMLDialogWindow::~luaHTMLDialogWindow()
{
    if (g_shown == this)
        g_shown = nullptr;
    // The page goes before its profile.
    m_view->setPage(nullptr);
    // The profile became a child of the window before the page did, so leaving both to QObject
    // would delete the profile first.
    delete m_page;
}

luaHTMLDialogWindow* luaHTMLDialogWindow::Shown()
{
    return g_shown;
}

// Runs after each load. While NoteDocumentComplete() answers true the script's page is loaded
// next, or the default page stays if there is none; later loads write the values once the state is
// 2.
void luaHTMLDialogWindow::OnLoadFinished(bool)
{
    if (m_model.NoteDocumentComplete()) {
        const QString page = m_model.GetPageFileUrl();
        if (!page.isEmpty())
            m_page->load(QUrl(page));
        return;
    }
    if (m_model.GetLoadState() == 2)
        WriteValuesToPage();
}

void luaHTMLDialogWindow::WriteValuesToPage()
{
    m_page->runJavaScript(m_model.WriteScript());
}

void luaHTMLDialogWindow::OnClicked(const QString& kind, const QString& id, const QString& values)
{
    // Only the script's own page speaks to the program.
    if (!m_page->url().isLocalFile())
        return;
    // Text that is not a JSON object gives an empty object here, not an error.
    const QJsonObject read = QJsonDocument::fromJson(values.toUtf8()).object();
    if (kind == QLatin1String("ok")) {
        QString bad;
        // A value that cannot be read keeps the dialog open and names the field, so the user can
        // correct it.
        if (!m_model.ReadValues(read, &bad)) {
            utMessageBox(QStringLiteral("Please enter a number:\n\n%1").arg(bad), MB_OK);
            return;
        }
        // The size is noted on "ok" only; a cancelled dialog leaves the model's size as it was.
        m_model.NoteWindowSize(width(), height());
        accept();
    } else if (kind == QLatin1String("cancel")) {
        reject();
    } else if (kind == QLatin1String("directory")) {
        // What the user has typed goes into the model first; otherwise writing the values back
        // after the choice would overwrite it with older ones.
        m_model.ReadValues(read);
        if (m_model.OnDirectoryPickerClicked(id, &ChooseFolder))
            WriteValuesToPage();
    } else if (kind == QLatin1String("tool") || kind == QLatin1String("editor")) {
        m_model.ReadValues(read);
        if (m_model.OnToolPickerClicked(id, kind == QLatin1String("editor")))
            WriteValuesToPage();
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own prebuilt code frees some objects through a base of another size, which the sanitizer
// reports as a new/delete type mismatch; every other check stays on in the programs that link the dialog.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
