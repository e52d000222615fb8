// A gadget's HTML dialog in its web view: a script declares the page's values and shows the dialog, while a
// driver on the event loop waits for the values on the page, changes them with JavaScript and clicks the page's
// buttons and pickers; the script then reads what the page held.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaHTML_Dialog.h"
#include "luabindings/luaToolDatabase.h"
#include "luabindings/ui/luaHTMLDialogWindow.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <ostream>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Reports of failed chunks as readable text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

// As the program does before its application object: the web views share the windows' GL contexts.
const bool s_sharedContexts = (QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts), true);

// The ids and names are the ones the scripts declare, and the dialog matches them without regard
// to case. The last radio button spells its group in lower case: the first test ticks it and
// expects index 3 back for Side, so the buttons count from 1 in page order across both spellings.
// The link Fora points at the loopback address, so a click that got through would still stay on
// this machine.
const char* const kPage = R"html(<html><body>
<span id="Rotulo"></span>
<input id="Nome" type="text"><input id="Espaco" type="text"><input id="N" type="text">
<input id="Furar" type="checkbox">
<input type="radio" name="Side" value="a"><input type="radio" name="Side" value="b"><input type="radio" name="side" value="c">
<input id="Pasta" type="text"><button class="DirectoryPicker" id="EscolherPasta">...</button>
<span id="Destino"></span><button class="DirectoryPicker" id="EscolherDestino">...</button>
<span id="NomeFerramenta"></span><button class="ToolPicker" id="EscolherFerramenta">Ferramenta</button>
<a id="Fora" href="http://127.0.0.1:9/fora.html">fora</a>
<button id="ButtonOK">OK</button><button id="ButtonCancel">Cancelar</button>
</body></html>)html";

// Steps run one after another on the event loop while the dialog is shown; each returns true when done.
class Driver
{
public:
    using Step = std::function<bool()>;
    // The driver has to exist before the script runs, because ShowDialog does not return until the
    // dialog closes and the ticks then come from the dialog's own event loop. The clock starts
    // here, so the time limit in Tick also covers the start of the script and the loading of the
    // page.
    explicit Driver(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(50);
    }
    // Stays false after a timeout, since Tick then stops without moving m_next on; the tests check
    // it after the script to tell a full run from a dialog closed by the driver.
    bool Finished() const { return m_next == m_steps.size(); }
    size_t StepReached() const { return m_next; }

private:
    // Runs at most one step per timer tick, so the event loop gets a turn between two steps and
    // the page can act on the first before the next one looks at it.
    void Tick()
    {
        if (Finished())
            return;
        // A driver that gets stuck closes the dialog, so the script (and the test) goes on.
        if (m_clock.elapsed() > 20000) {
            m_timer.stop();
            if (luaHTMLDialogWindow* w = luaHTMLDialogWindow::Shown())
                w->reject();
            return;
        }
        // A step that returns false is called again on the next tick with the same captured state,
        // so a step must bear being run repeatedly until it succeeds.
        if (m_steps[m_next]())
            ++m_next;
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    // Declared after the steps, so it is destroyed before them and cannot call a step that is
    // already gone.
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Runs JavaScript on the shown page; the answer arrives later in *answer (as text) when asked for.
void Ask(const QString& js, QString* answer)
{
    // With no dialog on the screen nothing is run and *answer keeps its value. The callback holds
    // the bare pointer, so the string must live until the page has replied; WaitFor keeps it in
    // its step, which lives as long as the driver.
    luaHTMLDialogWindow* w = luaHTMLDialogWindow::Shown();
    if (!w)
        return;
    if (answer)
        w->View()->page()->runJavaScript(js, [answer](const QVariant& v) { *answer = v.toString(); });
    else
        w->View()->page()->runJavaScript(js);
}

// A step waiting until the page answers `js` with `expected`.
Driver::Step WaitFor(const QString& js, const QString& expected)
{
    // The state sits behind shared pointers because the step is copied into the driver's list and
    // its call operator cannot change captured values; the copies then share one answer. The
    // expected text must not be empty: a null QString equals an empty one, so such a step would
    // succeed before the page had replied.
    auto answer = std::make_shared<QString>();
    auto asked = std::make_shared<bool>(false);
    return [=] {
        if (!luaHTMLDialogWindow::Shown() || luaHTMLDialogWindow::Shown()->Model().GetLoadState() < 2)
            return false;
        if (*answer == expected)
            return true;
        // One question spreads over several ticks. The first tick asks, a later one compares the
        // reply, and a wrong reply is cleared in the branch below so that the tick after it asks
        // again. A page that fills its fields late is therefore asked until it shows the expected
        // text or the driver gives up.
        if (!*asked || answer->isNull()) {
            *asked = true;
            Ask(js, answer.get());
        } else {
            *answer = QString();
        }
        return false;
    };
}
Driver::Step Do(const QString& js)
{
    // The step counts as done as soon as the script is handed to the page, without waiting for its
    // effect. A later step that depends on the effect has to poll for it, as WaitFor and
    // ChooseFolder do.
    return [=] {
        Ask(js, nullptr);
        return true;
    };
}

// A step choosing the folder in the folder picker's dialog once it shows.
Driver::Step ChooseFolder(const QString& folder)
{
    // Returns false until the chooser has become the active modal window, so it can follow
    // directly on the click that opens it. The accept is queued and runs from the event loop after
    // this tick has returned; it is called by name because QFileDialog declares accept as
    // protected.
    return [folder] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return false;
        chooser->setDirectory(folder);
        QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        return true;
    };
}

// The order of the members matters: the sink is installed before the application object and the
// engine are built, and the engine is destroyed before the application object it was bound to.
class HtmlDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = dir.filePath(QStringLiteral("page.html"));
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
        file.close();
        engine.BindApplication(&application);
    }

    // Runs the chunk with `page` as a global; the text of what went wrong, or empty.
    QString Run(const QString& chunk)
    {
        messages.messages.clear();
        const QByteArray text = "page = '" + page.toUtf8() + "'\n" + chunk.toUtf8();
        QString status;
        engine.RunScriptText(status, text.constData(), false);
        QString report;
        for (const auto& m : messages.messages)
            report += m.text + QLatin1Char('\n');
        if (status != QLatin1String(kLuaStatusSucceeded))
            report += status;
        return report;
    }

    QTemporaryDir dir;
    QString page;
    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    KorvaneScriptInterface application;
    luaScriptEngine engine;
};

// Declared values go in and edited ones come out through one ShowDialog call.
// AddRadioGroup('Side', 2) ticks element 1 of the page's list, as the group counts from 1. The
// name nome is refused because it differs from Nome only in case. The window is resized before OK,
// so the script reads 520 x 410 in place of the 400 x 300 it asked for.
TEST_F(HtmlDialog, ValuesGoIntoThePageAndComeBackOnOK)
{
    Driver driver({WaitFor("document.getElementById('Nome').value + '|' + document.getElementById('Espaco').value + "
                           "'|' + document.getElementById('N').value + '|' + document.getElementById('Furar').checked "
                           "+ '|' + document.getElementsByName('Side')[1].checked + '|' + "
                           "document.getElementById('Rotulo').innerText",
                           "abc|2.5|4|true|true|Olá"),
                   [] {
                       luaHTMLDialogWindow::Shown()->resize(520, 410);
                       return true;
                   },
                   Do("document.getElementById('Nome').value = 'xyz ç'; document.getElementById('Espaco').value = "
                      "'7.25'; document.getElementById('N').value = '12'; document.getElementById('Furar').checked = "
                      "false; document.querySelectorAll('input[type=radio]')[2].checked = true;"),
                   Do("document.getElementById('ButtonOK').click()")});
    EXPECT_EQ(Run("local d = HTML_Dialog(page, 400, 300, 'Ensaio') "
                  "assert(d:AddLabelField('Rotulo', 'Olá') and d:AddTextField('Nome', 'abc')) "
                  "assert(not d:AddTextField('nome', 'outro')) "
                  "assert(d:AddDoubleField('Espaco', 2.5) and d:AddIntegerField('N', 4)) "
                  "assert(d:AddCheckBox('Furar', true) and d:AddRadioGroup('Side', 2)) "
                  "assert(d.WindowWidth == 400 and d.WindowHeight == 300) "
                  "assert(d:ShowDialog()) "
                  "assert(d:GetTextField('Nome') == 'xyz ç', d:GetTextField('Nome')) "
                  "assert(d:GetDoubleField('espaco') == 7.25 and d:GetIntegerField('N') == 12) "
                  "assert(not d:GetCheckBox('Furar') and d:GetRadioIndex('Side') == 3) "
                  "assert(d.WindowWidth == 520 and d.WindowHeight == 410, d.WindowWidth)"),
              QString());
    EXPECT_TRUE(driver.Finished()) << driver.StepReached();
}

// The page is changed to mudado before the dialog ends, so the text abc read afterwards shows that
// nothing was copied back. ShowDialog gives false for all three ways out.
TEST_F(HtmlDialog, CancelEscapeAndTheCloseBoxChangeNothing)
{
    struct Ending
    {
        const char* name;
        std::function<void(luaHTMLDialogWindow*)> end;
    };
    // The Escape key goes to the view's focus proxy, because the web view takes its keys through
    // that child widget and not by itself.
    const std::vector<Ending> endings = {
        {"cancel", [](luaHTMLDialogWindow*) { Ask("document.getElementById('ButtonCancel').click()", nullptr); }},
        {"escape", [](luaHTMLDialogWindow* w) { QTest::keyClick(w->View()->focusProxy(), Qt::Key_Escape); }},
        {"close box", [](luaHTMLDialogWindow* w) { w->close(); }}};
    for (const Ending& e : endings) {
        Driver driver({WaitFor("document.getElementById('Nome').value", "abc"),
                       Do("document.getElementById('Nome').value = 'mudado'"), [&e] {
                           e.end(luaHTMLDialogWindow::Shown());
                           return true;
                       }});
        EXPECT_EQ(Run("local d = HTML_Dialog(page, 300, 200) d:AddTextField('Nome', 'abc') "
                      "assert(not d:ShowDialog()) assert(d:GetTextField('Nome') == 'abc') "
                      "assert(d.WindowWidth == 300)"),
                  QString())
            << e.name;
        EXPECT_TRUE(driver.Finished()) << e.name;
    }
}

// The picker reads the page first (the name typed stays) and writes the values back after the tool database
// dialog, with the tool's name in its label.
std::unique_ptr<mcTool> ChooseMill(const mcToolDbEditor::Options& options)
{
    // The types must arrive as 1 and then 3, the order in which the script adds END_MILL and VBIT.
    // Any other filter gives no tool, and the driver would then wait in vain for the tool's name.
    if (options.allowedTypes != std::vector<int>({1, 3}))
        return nullptr;
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    data.SetName("Fresa 6 mm");
    return std::make_unique<mcEndMillTool>(data, 0.0, false);
}

// GetTool gives nil until a tool has been chosen, and afterwards a separate copy each time: the
// script sets the diameter of t to 9, yet again still reads 6. The runner is taken out at the end
// so that later tests do not meet ChooseMill.
TEST_F(HtmlDialog, PickersReadThePageAndWriteItBack)
{
    luaSetToolDatabaseRunner(&ChooseMill);
    const QString folder = dir.filePath(QStringLiteral("saida"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Driver driver({WaitFor("document.getElementById('Nome').value", "abc"),
                   Do("document.getElementById('Nome').value = 'antes'; "
                      "document.getElementById('EscolherFerramenta').click()"),
                   WaitFor("document.getElementById('NomeFerramenta').innerText + '|' + "
                           "document.getElementById('Nome').value",
                           "Fresa 6 mm|antes"),
                   Do("document.getElementById('EscolherPasta').click()"), ChooseFolder(folder),
                   WaitFor("document.getElementById('Pasta').value", folder),
                   // A picker whose target is a label writes the folder as the label's text.
                   Do("document.getElementById('EscolherDestino').click()"), ChooseFolder(folder),
                   WaitFor("document.getElementById('Destino').innerText", folder),
                   Do("document.getElementById('ButtonOK').click()")});
    EXPECT_EQ(Run("local d = HTML_Dialog(page, 500, 400) d:AddTextField('Nome', 'abc') d:AddTextField('Pasta', '') "
                  "d:AddLabelField('NomeFerramenta', '') assert(d:AddDirectoryPicker('EscolherPasta', 'Pasta', true)) "
                  "d:AddLabelField('Destino', '') assert(d:AddDirectoryPicker('EscolherDestino', 'Destino', false)) "
                  "assert(d:AddToolPicker('EscolherFerramenta', 'NomeFerramenta')) "
                  "assert(d:GetTool('EscolherFerramenta') == nil) "
                  "assert(d:AddToolPickerValidToolType('EscolherFerramenta', Tool.END_MILL)) "
                  "assert(d:AddToolPickerValidToolType('EscolherFerramenta', Tool.VBIT)) "
                  "assert(d:ShowDialog()) "
                  "local t = d:GetTool('EscolherFerramenta') assert(t.Name == 'Fresa 6 mm' and t.ToolDia == 6) "
                  "t.ToolDia = 9 assert(t:CreateTool()) local again = d:GetTool('EscolherFerramenta') "
                  "assert(again.ToolDia == 6 and again.Name == 'Fresa 6 mm') "
                  "assert(t.ToolType == Tool.END_MILL) assert(d:GetTextField('Nome') == 'antes') "
                  "assert(d:GetTextField('Pasta') == '" +
                  folder + "')"),
              QString());
    EXPECT_TRUE(driver.Finished()) << driver.StepReached();
    luaSetToolDatabaseRunner(nullptr);
}

// Only local pages: a remote page is never loaded (the default page stays), and a local page cannot navigate
// away to one.
TEST_F(HtmlDialog, OnlyLocalPagesAreLoaded)
{
    auto urlIs = [](const char* scheme) {
        return [scheme] {
            luaHTMLDialogWindow* w = luaHTMLDialogWindow::Shown();
            return w && w->Model().GetLoadState() >= 1 && w->View()->page()->url().scheme() == QLatin1String(scheme);
        };
    };
    {
        Driver driver({urlIs("data"),
                       [] {
                           // A load that starts late would change the scheme within this pause.
                           // The step then returns false until the driver times out, and Finished
                           // reports the failure.
                           QTest::qWait(300);
                           return luaHTMLDialogWindow::Shown()->View()->page()->url().scheme() == QLatin1String("data");
                       },
                       [] {
                           luaHTMLDialogWindow::Shown()->reject();
                           return true;
                       }});
        EXPECT_EQ(Run("assert(not HTML_Dialog('http://127.0.0.1:9/pagina.html', 300, 200):ShowDialog())"), QString());
        EXPECT_TRUE(driver.Finished()) << driver.StepReached();
    }
    Driver driver({WaitFor("document.getElementById('Nome').value", "abc"),
                   Do("document.getElementById('Fora').click()"),
                   [] {
                       QTest::qWait(300);
                       return luaHTMLDialogWindow::Shown()->View()->page()->url().isLocalFile();
                   },
                   Do("document.getElementById('ButtonOK').click()")});
    EXPECT_EQ(Run("local d = HTML_Dialog(page, 300, 200) d:AddTextField('Nome', 'abc') assert(d:ShowDialog())"),
              QString());
    EXPECT_TRUE(driver.Finished()) << driver.StepReached();
}

// A listening socket on the loopback address that tells whether anything knocked.
class Listener
{
public:
    // Port 0 in the zeroed address lets the system pick a free port, and getsockname reads back
    // which one it was. The calls run in that order and stop at the first that fails; m_port then
    // stays 0, which the test checks before it goes on.
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Port() const { return m_port; }
    bool Knocked() const
    {
        // A waiting connection makes a listening socket readable, so no accept is needed, and the
        // zero timeout makes this a look and not a wait.
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A local page that asks for remote pictures, scripts and frames gets none of them: nothing reaches the
// network from a gadget's page.
TEST_F(HtmlDialog, ALocalPageFetchesNothingRemote)
{
    Listener listener;
    ASSERT_GT(listener.Port(), 0);
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(listener.Port());
    const QString local = dir.filePath(QStringLiteral("remote.html"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The requests cover a picture, a script, a frame and a fetch; the single arg call fills in
    // all four marks because they share the number 1.
    file.write(QStringLiteral("<html><body><img src=\"%1a.png\"><script src=\"%1b.js\"></script>"
                              "<iframe src=\"%1c.html\"></iframe><input id=\"Nome\" type=\"text\">"
                              "<script>fetch('%1d.json').catch(function() {});</script>"
                              "<button id=\"ButtonOK\">OK</button></body></html>")
                   .arg(remote)
                   .toUtf8());
    file.close();
    bool knocked = false;
    Driver driver({WaitFor("document.getElementById('Nome').value", "abc"),
                   [&] {
                       QTest::qWait(500);
                       knocked = listener.Knocked();
                       return true;
                   },
                   Do("document.getElementById('ButtonOK').click()")});
    EXPECT_EQ(
        Run("local d = HTML_Dialog('" + local + "', 300, 200) d:AddTextField('Nome', 'abc') assert(d:ShowDialog())"),
        QString());
    EXPECT_TRUE(driver.Finished()) << driver.StepReached();
    EXPECT_FALSE(knocked);
}

KorvaneCadDoc* g_job = nullptr;
KorvaneCadDoc* OpenJob()
{
    return g_job;
}

// The example gadget on a job of 200 x 150 mm whose lower-left corner lies at (-100, -75): its page shows the
// remembered values, OK draws the grid and selects it, Cancel changes nothing.
TEST_F(HtmlDialog, TheHoleGridGadgetDrawsItsGridFromTheMaterialsCorner)
{
    // The block has to be in place before the request copies it, and the request has to exist when
    // OnNewDocument runs. Frame and view are declared before the document, so they outlive it.
    mcGetMaterialBlock().SetBlock(true, 200.0, 150.0, 18.0, BLC, gePoint2(-100.0, -75.0), Z_TOP);
    KorvaneRecordingDocFrame frame;
    KorvaneDocStandInView view;
    auto doc = std::make_unique<KorvaneCadDoc>(&frame);
    KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
    doc->AddView(&view);
    doc->OnNewDocument();
    g_job = doc.get();
    luaSetDocumentSource(&OpenJob);
    utWriteProfileInt(QStringLiteral("Grelha de Furos"), QStringLiteral("Linhas"), 2);
    const QString gadget = QStringLiteral(KFX_SOURCE_DIR "/data/Gadgets/01_Exemplos/Grelha_de_Furos.lua");
    auto furos = [&]() -> vcCadLayer* { return doc->GetLayerManager()->FindLayerWithName(QStringLiteral("Furos")); };
    {
        Driver driver({WaitFor("document.getElementById('Linhas').value + '|' + "
                               "document.getElementById('Espacamento').value + '|' + "
                               "document.getElementById('Unidades').innerText + '|' + "
                               "document.getElementById('UnidadesDiametro').innerText + '|' + document.title",
                               "2|20|mm|mm|Grelha de Furos"),
                       Do("document.getElementById('Colunas').value = '3'; "
                          "document.getElementById('Espacamento').value = '25'; "
                          "document.getElementById('Diametro').value = '8'; "
                          "document.getElementById('ButtonOK').click()")});
        QString status;
        engine.RunScriptFile(status, gadget);
        EXPECT_EQ(status, QLatin1String(kLuaStatusSucceeded));
        EXPECT_TRUE(driver.Finished()) << driver.StepReached();
        EXPECT_TRUE(messages.messages.empty());
    }
    ASSERT_TRUE(furos());
    // Two rows of three columns give 6 circles. The first centre lies one spacing of 25 in from
    // the corner and the radius is half of 8, so the left edge is -100 + 25 - 4 = -79; the third
    // column stands at 75, giving -100 + 75 + 4 = -21 on the right. In y the edges are -54 and -21
    // in the same way.
    EXPECT_EQ(furos()->GetCount(), 6);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 6);
    const geBox2 box = doc->GetSelection()->GetBoundingBox();
    EXPECT_NEAR(box.MinX(), -100.0 + 25.0 - 4.0, 1e-6);
    EXPECT_NEAR(box.MinY(), -75.0 + 25.0 - 4.0, 1e-6);
    EXPECT_NEAR(box.MaxX(), -100.0 + 75.0 + 4.0, 1e-6);
    EXPECT_NEAR(box.MaxY(), -75.0 + 50.0 + 4.0, 1e-6);
    // Remembered: the next run shows them; Cancel leaves the job alone.
    {
        // The page's elements are reached by their ids as global names. The row count was stored
        // before the first run, the other three are the values that run ended with on OK.
        Driver driver({WaitFor("[Linhas, Colunas, Espacamento, Diametro].map(function(e) { return e.value; }).join()",
                               "2,3,25,8"),
                       Do("document.getElementById('Colunas').value = '9'; "
                          "document.getElementById('ButtonCancel').click()")});
        QString status;
        engine.RunScriptFile(status, gadget);
        EXPECT_TRUE(driver.Finished()) << driver.StepReached();
    }
    EXPECT_EQ(furos()->GetCount(), 6);
    EXPECT_EQ(utGetProfileInt(QStringLiteral("Grelha de Furos"), QStringLiteral("Colunas"), 0), 3);
    // Values no grid can have are refused with a message, and nothing is drawn.
    {
        // A diameter of 30 is larger than the remembered spacing of 25, so neighbouring circles
        // would overlap.
        Driver driver({WaitFor("document.getElementById('Linhas').value", "2"),
                       Do("document.getElementById('Diametro').value = '30'; "
                          "document.getElementById('ButtonOK').click()")});
        QString status;
        engine.RunScriptFile(status, gadget);
        EXPECT_TRUE(driver.Finished()) << driver.StepReached();
        ASSERT_EQ(messages.messages.size(), 1u);
    }
    EXPECT_EQ(furos()->GetCount(), 6);
    luaSetDocumentSource(nullptr);
    g_job = nullptr;
    doc->RemoveView(&view);
}

} // namespace
