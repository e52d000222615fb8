// The saved layout of the main frame's docking panes comes back from the settings file: whatever its bytes, the
// panes end in one of their states and a layout that does not restore changes nothing.
#include "platform/widgets/fwDockingPanes.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <cstdint>
#include <cstdlib>

namespace {

struct Frame
{
    Frame()
    {
        panes.SetWindowRequest([](int id) { return new QLabel(QString::number(id)); });
        panes.CreatePane(4000, QStringLiteral("Desenhar"), Qt::LeftDockWidgetArea, 245, {false, true, true});
        panes.CreatePane(4003, QStringLiteral("Percursos"), Qt::RightDockWidgetArea, 260, {false, true, true});
        panes.CreatePane(154, QStringLiteral("Inicialização"), Qt::LeftDockWidgetArea, 245, {false, false, false});
        panes.HidePane(4003);
        window.show();
        defaults = panes.SaveState();
    }
    QMainWindow window;
    fwDockingPaneManager panes{&window};
    QByteArray defaults;
};

Frame* g_frame = nullptr;

} // namespace

// Fontconfig keeps its caches until exit: the offscreen platform's fonts, not the layout reader.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Neither the application nor the frame is destroyed at exit: the window system's teardown after the last
    // input (a pane left floating is a window of its own) is no part of the layout reader.
    new QApplication(*argc, *argv);
    g_frame = new Frame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray before = g_frame->panes.SaveState();
    if (!g_frame->panes.RestoreState(bytes) && g_frame->panes.SaveState() != before)
        std::abort(); // a refused layout left something changed
    for (int id : {4000, 4003, 154}) {
        const fwPaneState state = g_frame->panes.GetState(id);
        if (state != fwPaneState::Open && state != fwPaneState::Hidden && state != fwPaneState::Closed)
            std::abort();
        if (!g_frame->panes.FindPane(id)->GetOptions().floatable && g_frame->panes.FindPane(id)->isFloating())
            std::abort();
    }
    g_frame->panes.RestoreState(g_frame->defaults);
    // What the event loop does between two user actions: the posted events run and the widgets the panes let go
    // of (edge buttons, captions) are deleted, so that they do not pile up from one input to the next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
