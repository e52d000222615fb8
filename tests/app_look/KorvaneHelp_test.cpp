// The user guide's window, the forms' and the modal dialogs' help buttons, and Qt's own texts in the program's
// language.
#include "app/KorvaneAppServices.h"
#include "app/KorvaneDocCommands.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneFormHelp.h"
#include "app/ui/KorvaneFrameMenus.h"
#include "app/ui/KorvaneHelpWindow.h"
#include "app/ui/KorvaneOptions.h"
#include "app/ui/KorvaneQtTranslations.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "forms/ui/uiNodePropertiesDialog.h"
#include "forms/ui/uiNotesDialog.h"
#include "forms/ui/uiSnappingDialog.h"
#include "io/ui/odaAuditDialog.h"
#include "strategies/WrapOutput.h"
#include "strategies/ui/uiRotaryMcDialog.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utHyperLink.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utInstallFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// The guide as the installation holds it.
const QString kGuide = QStringLiteral(KFX_INSTALL_TREE "/Help/");

// Fixes the answer to "is there a desktop browser" for its own lifetime. It has to be a named
// object that lives as long as the test, since the destructor puts the query back.
struct BrowserAnswer
{
    explicit BrowserAnswer(bool has)
    {
        // `has` is captured by value because the query is called long after the constructor's
        // parameter is gone.
        KorvaneHelpWindow::SetBrowserQuery([has] { return has; });
    }
    ~BrowserAnswer()
    {
        KorvaneHelpWindow::SetBrowserQuery({});
        // The opener is cleared here too, although tests install it themselves: their lambdas
        // refer to local variables that end with the test.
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
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose)) << "an open guide would keep the program running";
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Primeiros passos")));
    // A link of the contents page, relative to the page, opens in the same window.
    window->setSource(window->source().resolved(QUrl(QStringLiteral("formularios/perfil.html"))));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Fora / Direita")));
    // A second page goes to the same window.
    KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("atalhos.html"));
    // Comparing the pointers shows that the window is reused, not replaced by a second one with
    // the same content.
    EXPECT_EQ(KorvaneHelpWindow::GuideWindow(), window);
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Ctrl+N")));
    window->close();
}

TEST(KorvaneHelpWindow, TheDesktopsBrowserTakesThePageWhenThereIsOneAndTheWindowWhenItRefuses)
{
    BrowserAnswer some(true);
    QUrl opened;
    bool accept = true;
    // `accept` is captured by reference, so changing it further down turns the same opener into
    // one that refuses, and `opened` keeps the last address it was given.
    utHyperLink::SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return accept;
    });
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("index.html")), KorvaneHelpWindow::Shown::Browser);
    EXPECT_EQ(opened, QUrl::fromLocalFile(QDir(kGuide).absoluteFilePath(QStringLiteral("index.html"))));
    accept = false;
    // The query still reports a browser, so this result comes from the opener's refusal alone.
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(kGuide + QStringLiteral("index.html")), KorvaneHelpWindow::Shown::Window);
    // The window is closed so that it does not stay open into the next test.
    if (QTextBrowser* window = KorvaneHelpWindow::GuideWindow())
        window->close();
}

TEST(KorvaneHelpWindow, AMissingPageShowsNothing)
{
    BrowserAnswer none(false);
    QTemporaryDir empty;
    // The folder is new and empty, so the page cannot exist. ShowPage has to report that instead
    // of opening an empty window.
    EXPECT_EQ(KorvaneHelpWindow::ShowPage(empty.filePath(QStringLiteral("index.htm"))),
              KorvaneHelpWindow::Shown::NotFound);
}

TEST(KorvaneFormHelp, EveryFormsPageIsInTheInstalledGuideUnderTheFormsOwnCaption)
{
    // The caption each tool box shows for the form, as the page's heading names it.
    const struct
    {
        int templateId;
        const char* heading;
    } named[] = {{250, "Entalhe em V"},
                 {276, "Perfil"},
                 {277, "Bolsa"},
                 {278, "Furação"},
                 {208, "Definições do Trabalho"},
                 {185, "Simulação"},
                 {347, "Vectorizar Imagem"},
                 {543, "Adaptar Curvas a Vectores"},
                 {426, "Texto Numa Curva"}};
    const QList<int> ids = KorvaneFormHelp::TemplatesWithPages();
    ASSERT_FALSE(ids.isEmpty());
    // The comparison is strict, so it rejects a duplicate id as well as a wrong order; either
    // would upset a search by halving.
    for (qsizetype i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]) << "the table is looked up by halving, so it stays in ascending order";
    for (const int id : ids) {
        QFile page(kGuide + KorvaneFormHelp::PageOf(id));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << id << " " << page.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("<h1>"))) << id;
    }
    for (const auto& n : named) {
        QFile page(kGuide + KorvaneFormHelp::PageOf(n.templateId));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << n.templateId;
        // `[^<]*` stops at the first tag, so a heading with markup inside it gives no match and an
        // empty string, which fails the check below.
        const QString heading =
            QRegularExpression(QStringLiteral("<h1>([^<]*)</h1>")).match(QString::fromUtf8(page.readAll())).captured(1);
        // Only the start is compared, so a heading may go on after the form's caption.
        EXPECT_TRUE(heading.startsWith(QString::fromUtf8(n.heading))) << n.templateId << " " << heading.toStdString();
    }
    // An id without a page, below or above the table's range, gives an empty name. Callers can
    // test for that before opening anything.
    EXPECT_TRUE(KorvaneFormHelp::PageOf(0).isEmpty());
    EXPECT_TRUE(KorvaneFormHelp::PageOf(99999).isEmpty());
}

// A tool box in a window of its own, the guide taken from the installation tree.
struct HelpToolbox : ::testing::Test
{
    // Services and install folder are process-wide settings and are in place before the tool box
    // is created and any form is shown.
    HelpToolbox()
    {
        utSetAppServices(&services);
        utSetInstallFolder(QStringLiteral(KFX_INSTALL_TREE));
        host.resize(260, 700);
        box.Create(&host);
        box.SetCustomTheme(std::make_unique<KorvaneTaskPanelPaintManager>());
        box.resize(260, 700);
        box.show();
        host.show();
    }
    ~HelpToolbox() override
    {
        box.RemoveAll();
        // No event loop runs here, so deletions queued with deleteLater are delivered by hand
        // while the services and the install folder are still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        utSetInstallFolder(QString());
        utSetAppServices(nullptr);
        if (QTextBrowser* window = KorvaneHelpWindow::GuideWindow())
            window->close();
    }
    // Finds the button by its accessible name, among all descendants of the group; null means that
    // the form has no help button.
    QToolButton* HelpButton(QWidget* group) const
    {
        for (QToolButton* button : group->findChildren<QToolButton*>())
            if (button->accessibleName() == QString::fromUtf8(KorvaneFormHelp::kButtonName))
                return button;
        return nullptr;
    }
    // As the first member it is destroyed last, so the browser query is still answered while the
    // destructor above closes the guide.
    BrowserAnswer none{false};
    KorvaneAppServices services;
    QWidget host;
    // Declared after `host`, so it is destroyed first, while the widget it was created in still
    // exists.
    KorvaneAppToolbox box;
};

// The smallest form the tool box can show: a size and no controls of its own, so a tool button
// found in its group was not made by the form.
class PlainForm : public utTaskPanelDlg
{
protected:
    bool CreateControls(unsigned) override
    {
        resize(200, 120);
        return true;
    }
};

TEST_F(HelpToolbox, AFormsHeaderCarriesAHelpButtonThatOpensItsPage)
{
    // 276 is the id whose page is formularios/perfil.html, as the end of this test checks.
    fwTaskPanelGroup* group = box.ShowDialog(new PlainForm, 276, 348, 276);
    ASSERT_NE(group, nullptr);
    QToolButton* help = HelpButton(group);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->toolTip().isEmpty());
    // At the right end of the header, inside it, above the form.
    const int header = box.GetTaskPanel()->GetPainter().GetCaptionHeight(*group);
    EXPECT_GT(help->geometry().left(), group->width() / 2);
    EXPECT_LE(help->geometry().right(), group->width());
    EXPECT_GE(help->geometry().top(), 0);
    EXPECT_LE(help->geometry().bottom(), header);
    // It follows the group's width.
    box.resize(320, 700);
    // Lets the posted resize and layout events run; before that the geometries may still be those
    // of the old width.
    QApplication::processEvents();
    EXPECT_LE(help->geometry().right(), group->width());
    // The box grew from 260 to 320 pixels. A button left at its old place would lie much further
    // than 12 pixels from the right edge of a group that grew with it.
    EXPECT_GT(help->geometry().right(), group->width() - 12);

    // The fixture answers that there is no desktop browser, so the page opens in the program's own
    // window, where its source and text can be read.
    help->click();
    QTextBrowser* window = KorvaneHelpWindow::GuideWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->source().toLocalFile().endsWith(QStringLiteral("Help/formularios/perfil.html")));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Fora / Direita")));
}

TEST_F(HelpToolbox, AFormWithoutAPageHasNoHelpButton)
{
    fwTaskPanelGroup* group = box.ShowDialog(new PlainForm, 99999, 0, 99999);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(HelpButton(group), nullptr);
    // Asking for the page directly must fail as well, not only leave out the button.
    EXPECT_FALSE(KorvaneFormHelp::ShowPageOf(99999));
}

// The keys of the guide's shortcuts table, each with the text of its row.
std::map<QKeySequence, QString> GuideShortcuts()
{
    QFile page(kGuide + QStringLiteral("atalhos.html"));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. An
    // unreadable page gives an empty map, which the caller's size check rejects.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The guide writes keys as a keyboard labels them; Qt's key names differ for these.
    const std::pair<const char*, const char*> names[] = {
        {"Page Up", "PgUp"}, {"Page Down", "PgDown"}, {"Delete", "Del"}, {"Insert", "Ins"}};
    std::map<QKeySequence, QString> keys;
    // The dot also matches line breaks, so a row may span several lines, and the lazy groups keep
    // a match from running on into the next row.
    const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression kbd(QStringLiteral("<kbd>(.*?)</kbd>"));
    for (auto r = row.globalMatch(html); r.hasNext();) {
        const QRegularExpressionMatch cells = r.next();
        // A row may name several keys for one action; each gets its own entry with the same text.
        for (auto k = kbd.globalMatch(cells.captured(1)); k.hasNext();) {
            // The names are replaced inside the whole combination, so "Shift+Page Up" becomes
            // "Shift+PgUp" with its modifier kept.
            QString key = k.next().captured(1);
            for (const auto& [shown, qt] : names)
                key.replace(QString::fromLatin1(shown), QString::fromLatin1(qt));
            // fromString reads the portable, English key names by default, so the result does not
            // depend on the language. An unknown name shows up as an empty sequence or a wrong
            // key.
            const QKeySequence sequence = QKeySequence::fromString(key);
            EXPECT_FALSE(sequence.isEmpty()) << key.toStdString();
            // A key listed in two rows keeps the text of the later one; the text is used only in
            // failure messages.
            keys[sequence] = cells.captured(2);
        }
    }
    return keys;
}

TEST(KorvaneGuideShortcuts, TheGuideListsEveryWorkingKeyOfTheAcceleratorTableAndNoOther)
{
    // Keys of commands that do nothing by design.
    constexpr int kNoActionCommands[] = {33120};
    const std::map<QKeySequence, QString> guide = GuideShortcuts();
    // Stops here when the page could not be read or its table no longer fits the patterns, instead
    // of reporting every key as lacking.
    ASSERT_GT(guide.size(), 20u);
    std::set<QKeySequence> table;
    for (const KorvaneAccelerator& accelerator : KorvaneAcceleratorTable128()) {
        // Keys of commands that do not work are added as well. The last loop only asks whether a
        // key is known; listing a dead one is already reported inside this loop.
        table.insert(accelerator.keys);
        const bool works = !KorvaneIsUnbuiltCommand(unsigned(accelerator.commandId)) &&
                           std::find(std::begin(kNoActionCommands), std::end(kNoActionCommands),
                                     accelerator.commandId) == std::end(kNoActionCommands);
        // Checked entry by entry, so a key that stands in the table twice, once for a working
        // command and once for a dead one, fails whatever the guide says.
        if (works)
            EXPECT_TRUE(guide.count(accelerator.keys))
                << "atalhos.html lacks " << accelerator.keys.toString().toStdString() << " (command "
                << accelerator.commandId << ")";
        else
            EXPECT_FALSE(guide.count(accelerator.keys))
                << "atalhos.html lists " << accelerator.keys.toString().toStdString()
                << ", whose command does not work";
    }
    // The selection tool's own keys in the 2D view.
    for (const char* key : {"G", "U", "Shift+U", "9", "0", "H", "V"}) {
        EXPECT_TRUE(guide.count(QKeySequence::fromString(QString::fromLatin1(key)))) << key;
        // These keys are not taken from the accelerator table, so they are added by hand;
        // otherwise the last loop would report them as unknown.
        table.insert(QKeySequence::fromString(QString::fromLatin1(key)));
    }
    // The opposite direction: every key in the guide must have been collected above.
    for (const auto& [keys, text] : guide)
        EXPECT_TRUE(table.count(keys)) << "atalhos.html lists " << keys.toString().toStdString() << " ("
                                       << text.toStdString() << "), which is not in the accelerator table";
}

TEST(KorvaneQtTranslations, QtsDialogsAndButtonsSpeakEuropeanPortuguese)
{
    QCoreApplication& app = *QCoreApplication::instance();
    // The result is the number of catalogues installed. ASSERT stops the test here, since without
    // all of them the texts below would fail one by one.
    ASSERT_EQ(KorvaneInstallQtTranslations(app, {}, QStringLiteral(KFX_INSTALL_TREE "/Exec/translations")), 3);
    // Message-box buttons, the file dialogs' titles and fields, in the program's words where Qt's European
    // catalogue has none.
    const struct
    {
        const char* context;
        const char* source;
        const char* text;
        // Qt looks a text up by context, source and this extra remark. Rows that leave it null are
        // those whose source text carries none.
        const char* disambiguation = nullptr;
    } cases[] = {
        {"QAbstractFileIconProvider", "Folder", "Pasta", "All other platforms"},
        {"QAbstractFileIconProvider", "%1 File", "Ficheiro %1"},
        {"QLineEdit", "&Undo", "&Anular"},
        {"QWidgetTextControl", "Cu&t", "Cor&tar"},
        {"QPlatformTheme", "Restore Defaults", "Repor Predefinições"},
        {"QPlatformTheme", "Cancel", "Cancelar"},
        {"QPlatformTheme", "&Yes", "&Sim"},
        {"QPlatformTheme", "&No", "&Não"},
        {"QPlatformTheme", "Save", "Guardar"},
        {"QPlatformTheme", "Don't Save", "Não Guardar"},
        {"QFileDialog", "Save As", "Guardar Como"},
        {"QFileDialog", "&Save", "&Guardar"},
        {"QFileDialog", "File &name:", "&Nome do Ficheiro:"},
        {"QFileDialog", "&Open", "&Abrir"},
        {"QFileDialog", "All files (*)", "Todos os ficheiros (*)"},
        {"QLineEdit", "Select All", "Seleccionar Tudo"},
    };
    // Asks for the translation directly, with the context Qt's own classes use, so no dialog has
    // to be opened.
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, c.disambiguation), QString::fromUtf8(c.text))
            << c.source;
    // The translators were installed on the application that all tests of this program share, so
    // they are taken out again to leave later tests with untranslated texts.
    for (QTranslator* translator : app.findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
    // Folders without them install nothing.
    QTemporaryDir empty;
    EXPECT_EQ(KorvaneInstallQtTranslations(app, empty.path(), empty.path()), 0);
}

// The modal dialogs' help buttons, with the guide's pages installed as the program installs them.
struct DialogHelp : ::testing::Test
{
    DialogHelp()
    {
        utSetInstallFolder(QStringLiteral(KFX_INSTALL_TREE));
        // The address of the page table is passed, not a copy, so the table has to outlive its
        // use; the destructor puts null back.
        utSetDialogHelpPages(&KorvaneFormHelp::DialogHelpPages());
    }
    ~DialogHelp() override
    {
        if (QTextBrowser* window = KorvaneHelpWindow::GuideWindow())
            window->close();
        // Deletions still pending are carried out while the pages and the install folder are set,
        // before both are cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        utSetDialogHelpPages(nullptr);
        utSetInstallFolder(QString());
    }
    // Goes on after the first match so that a second help button is reported. Returns null when
    // there is none, which some tests expect.
    static QPushButton* HelpButtonOf(const QWidget* dialog)
    {
        QPushButton* found = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->accessibleName() == QString::fromUtf8(utDialogHelp::kButtonName)) {
                EXPECT_EQ(found, nullptr) << "one help button";
                found = button;
            }
        return found;
    }
    // The help button stands in the row of the dialog's other buttons (where the desktop puts a help button in a
    // button box, last in a row of the dialog's own).
    static void ExpectInTheButtonRow(const QWidget* dialog, const QPushButton* help)
    {
        // Buttons may have different parents, and geometry() is relative to the parent, so both
        // rectangles are mapped to the dialog before they are compared. The dialog must be shown
        // already, because hidden buttons are skipped.
        const QRect at(help->mapTo(dialog, QPoint(0, 0)), help->size());
        int beside = 0;
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button == help || !button->isVisible())
                continue;
            const QRect other(button->mapTo(dialog, QPoint(0, 0)), button->size());
            // A button is in the same row when the help button's vertical centre lies within its
            // height. With the help button at 100 to 123 the centre is 111: a button at 98 to 121
            // counts, one at 60 to 83 does not.
            if (other.top() < at.center().y() && at.center().y() < other.bottom()) {
                ++beside;
                EXPECT_FALSE(at.intersects(other)) << button->text().toStdString();
                if (!help->parentWidget()->inherits("QDialogButtonBox")) {
                    EXPECT_GT(at.left(), other.right()) << button->text().toStdString();
                }
            }
        }
        // Without this the loop would pass for a help button standing alone, since it would have
        // nothing to compare.
        EXPECT_GE(beside, 1) << "the help button is in the row of the dialog's buttons";
    }
    BrowserAnswer none{false};
};

TEST_F(DialogHelp, EachModalDialogOpensItsOwnPageFromAHelpButtonInItsButtonRow)
{
    const struct
    {
        const char* name;
        // A function and not a finished dialog, so each one is built only when its turn comes,
        // inside the loop. It returns a bare pointer that the loop's unique_ptr takes over.
        std::function<QDialog*()> make;
        const char* page;
        const char* text; // a text of the page
    } cases[] = {
        {"about", [] { return new CAboutDlg; }, "acerca.html", "Acerca"},
        {"options", [] { return new KorvaneOptions; }, "opcoes.html", "Opções"},
        {"snapping", [] { return new uiSnappingDialog(nullptr, true); }, "opcoes-agarrar.html", "Agarrar"},
        {"node", [] { return new uiNodePropertiesDialog(true); }, "edicao-nos.html", "Nó"},
        {"notes", [] { return new uiNotesDialog(QString(), QRect()); }, "propriedades.html", "Notas"},
        {"audit", [] { return new odaAuditDialog({}); }, "relatorio-dwg.html", "DXF/DWG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        QApplication::processEvents();
        QPushButton* help = HelpButtonOf(dialog.get());
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->text(), QStringLiteral("Ajuda"));
        EXPECT_FALSE(help->toolTip().isEmpty());
        // A push button in a QDialog is autoDefault unless told otherwise, and Enter would then
        // press it while it has the focus.
        EXPECT_FALSE(help->autoDefault()) << "Enter stays with the dialog's own button";
        ExpectInTheButtonRow(dialog.get(), help);
        // Tab reaches it last: after it the chain comes back round to the dialog's first control.
        QWidget* last = nullptr;
        // The focus chain is a ring, so the walk ends on coming back to the dialog. Only visible
        // descendants that accept Tab count, and the last one seen is the last stop.
        for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog.get(); w = w->nextInFocusChain())
            if (dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog.get()))
                last = w;
        EXPECT_EQ(last, help) << (last ? last->metaObject()->className() : "none");
        help->click();
        QTextBrowser* window = KorvaneHelpWindow::GuideWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->source().toLocalFile().endsWith(QStringLiteral("Help/formularios/") + c.page))
            << window->source().toString().toStdString();
        EXPECT_TRUE(window->toPlainText().contains(QString::fromUtf8(c.text)));
        // Opening the guide must neither close the dialog nor answer it.
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        dialog->hide();
    }
}

TEST_F(DialogHelp, WithoutTheGuidesPagesADialogHasNoHelpButton)
{
    // Cleared before the dialog is built. The dialog is never shown here, so a button could only
    // come from its constructor.
    utSetDialogHelpPages(nullptr);
    uiNotesDialog notes{QString(), QRect()};
    EXPECT_EQ(HelpButtonOf(&notes), nullptr);
    EXPECT_EQ(utDialogHelp::MakeButton(&notes, 99999), nullptr);
    utSetDialogHelpPages(&KorvaneFormHelp::DialogHelpPages());
    // The pages are back, so this null has a different cause from the one above: the id is not
    // among them.
    EXPECT_EQ(utDialogHelp::MakeButton(&notes, 99999), nullptr) << "a template without a page";
}

TEST_F(DialogHelp, AFormRunAsAModalDialogHasItsHelpButtonBesideOkAndTheGuideOutlivesTheDialog)
{
    WrapDialogRequest request;
    request.diameter = 40.0;
    request.wrappedLength = 400.0;
    bool checked = false;
    // Ask blocks in its own event loop until the dialog closes, so the checks are queued first and
    // run from inside that loop.
    QTimer::singleShot(0, [&checked] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        QPushButton* help = HelpButtonOf(modal);
        ASSERT_NE(help, nullptr);
        ExpectInTheButtonRow(modal, help);
        help->click();
        QTextBrowser* window = KorvaneHelpWindow::GuideWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->source().toLocalFile().endsWith(QStringLiteral("formularios/eixo-rotativo.html")));
        // Not blocked by the dialog: the guide belongs to it while it is open.
        EXPECT_EQ(window->parentWidget(), modal);
        EXPECT_TRUE(window->isVisible());
        // Set only after the checks. If the timer never fired or an ASSERT left the lambda early,
        // the test notices it through this flag.
        checked = true;
        // Escape rejects the dialog, which ends the nested loop and makes Ask return false.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(uiRotaryMcDialog::Ask(request, nullptr));
    EXPECT_TRUE(checked);
    // QPointer turns null when its object is deleted. Delivering the deferred deletions next makes
    // a deletion still pending happen before the check, so the window is not found alive merely
    // because its end was queued.
    QPointer<QTextBrowser> window = KorvaneHelpWindow::GuideWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "the guide stays open when the dialog closes";
    EXPECT_TRUE(window->isVisible());
    // No longer owned by the dialog, it must still be a window of its own.
    EXPECT_TRUE(window->isWindow());
}

} // namespace

TEST_F(HelpToolbox, ALongCaptionEndsBeforeTheHelpButton)
{
    fwTaskPanelGroup* group = box.ShowDialog(new PlainForm, 276, 348, 276);
    ASSERT_NE(group, nullptr);
    QToolButton* help = HelpButton(group);
    ASSERT_NE(help, nullptr);
    QApplication::processEvents();
    // The header alone (not the button over it), with a caption far wider than the tool box and with none.
    auto header = [group](const QString& caption) {
        group->SetCaption(caption);
        // A new image has undefined pixels, so it is filled with one colour; otherwise the
        // comparison of two images would count noise.
        QImage image(group->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // DrawChildren is left out of the flags, so the help button, a child of the group, is not
        // painted over the header.
        group->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    // The same header without a caption is the baseline: a pixel that differs from it belongs to
    // the caption.
    const QImage plain = header(QString());
    const QImage longOne = header(QStringLiteral("Percurso de Maquinação de Desbaste com um nome muito comprido"));
    const int captionHeight = box.GetTaskPanel()->GetPainter().GetCaptionHeight(*group);
    int changedUnderButton = 0, changedBefore = 0;
    for (int y = 0; y < captionHeight; ++y) {
        // The header is split two pixels left of the button. With the button at 230, columns from
        // 228 on count as under it and 0 to 227 as before it.
        for (int x = help->geometry().left() - 2; x < group->width(); ++x)
            changedUnderButton += plain.pixel(x, y) != longOne.pixel(x, y);
        for (int x = 0; x < help->geometry().left() - 2; ++x)
            changedBefore += plain.pixel(x, y) != longOne.pixel(x, y);
    }
    // Needed for the next check to mean something: a caption that was not drawn at all would also
    // leave the button's area unchanged.
    EXPECT_GT(changedBefore, 0) << "the caption is drawn";
    EXPECT_EQ(changedUnderButton, 0) << "no letter of the caption lies under the help button";
}
