// The user guide's window and Qt's own texts in the program's language.
#include "app/ui/KorvaneHelpWindow.h"
#include "app/ui/KorvaneQtTranslations.h"
#include "util/ui/utHyperLink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTranslator>
#include <QUrl>

namespace {

// The guide as the installation holds it.
const QString kGuide = QStringLiteral(KFX_INSTALL_TREE "/Help/");

struct BrowserAnswer
{
    explicit BrowserAnswer(bool has) { KorvaneHelpWindow::SetBrowserQuery([has] { return has; }); }
    ~BrowserAnswer()
    {
        KorvaneHelpWindow::SetBrowserQuery({});
        utHyperLink::SetUrlOpener({});
    }
};

TEST(KorvaneHelpWindow, WithoutADesktopBrowserTheGuideOpensInTheProgramsWindowAndFollowsItsLinks)
{
    BrowserAnswer none(false);
    ASSERT_EQ(KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("index.htm")), KorvaneHelpWindow::Shown::Window);
    QTextBrowser* window = KorvaneHelpWindow::GuideWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->accessibleName(), QStringLiteral("Ajuda"));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Primeiros passos")));
    // A link of the contents page, relative to the page, opens in the same window.
    window->setSource(window->source().resolved(QUrl(QStringLiteral("formularios/perfil.html"))));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Fora / Direita")));
    // A second page goes to the same window.
    KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("atalhos.html"));
    EXPECT_EQ(KorvaneHelpWindow::GuideWindow(), window);
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Ctrl+N")));
    window->close();
}

TEST(KorvaneHelpWindow, TheDesktopsBrowserTakesThePageWhenThereIsOneAndTheWindowWhenItRefuses)
{
    BrowserAnswer some(true);
    QUrl opened;
    bool accept = true;
    utHyperLink::SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return accept;
    });
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("index.html")), KorvaneHelpWindow::Shown::Browser);
    EXPECT_EQ(opened, QUrl::fromLocalFile(QDir(kGuide).absoluteFilePath(QStringLiteral("index.html"))));
    accept = false;
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("index.html")), KorvaneHelpWindow::Shown::Window);
    if (QTextBrowser* window = KorvaneHelpWindow::GuideWindow())
        window->close();
}

TEST(KorvaneHelpWindow, AMissingPageShowsNothing)
{
    BrowserAnswer none(false);
    QTemporaryDir empty;
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(empty.filePath(QStringLiteral("index.htm"))),
              KorvaneHelpWindow::Shown::NotFound);
}

TEST(KorvaneQtTranslations, QtsDialogsAndButtonsSpeakEuropeanPortuguese)
{
    QCoreApplication& app = *QCoreApplication::instance();
    ASSERT_EQ(KorvaneInstallQtTranslations(app, {}, QStringLiteral(KFX_INSTALL_TREE "/Exec/translations")), 3);
    // Message-box buttons, the file dialogs' titles and fields, in the program's words where Qt's European
    // catalogue has none.
    const struct
    {
        const char* context;
        const char* source;
        const char* text;
    } cases[] = {
        {"QPlatformTheme", "Cancel", "Cancelar"},          {"QPlatformTheme", "&Yes", "&Sim"},
        {"QPlatformTheme", "&No", "&Não"},                 {"QPlatformTheme", "Save", "Guardar"},
        {"QPlatformTheme", "Don't Save", "Não Guardar"},   {"QFileDialog", "Save As", "Guardar Como"},
        {"QFileDialog", "&Save", "&Guardar"},              {"QFileDialog", "File &name:", "&Nome do Ficheiro:"},
        {"QFileDialog", "&Open", "&Abrir"},                {"QFileDialog", "All files (*)", "Todos os ficheiros (*)"},
        {"QLineEdit", "Select All", "Seleccionar Tudo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.text)) << c.source;
    for (QTranslator* translator : app.findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
    // Folders without them install nothing.
    QTemporaryDir empty;
    EXPECT_EQ(KorvaneInstallQtTranslations(app, empty.path(), empty.path()), 0);
}

} // namespace
