// The 3D view's display commands in the program: the standard views and the display switches of the View menu and
// the toolpath tab go to the one 3D view whichever view is active, and are greyed while there is none; their check
// marks follow the view's own rules. The material block switch goes to the job's drawables. The zoom commands 32800
// and 33047 go to the active view (KorvaneApp.cpp).

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "view3d/ui/y3dGraphicsWidget.h"
#include "view3d/y3dViewSettings.h"

#include <QAction>

#include <algorithm>
#include <iterator>

namespace {

// The commands that always act on the 3D view, with whether their menu entry carries a check mark.
struct View3dCommand
{
    unsigned id;
    bool checkable;
};
constexpr View3dCommand k3dViewCommands[] = {
    {y3dViewCore::cmdPlanView, false},        {y3dViewCore::cmdIsoView, false},
    {y3dViewCore::cmdViewAlongX, false},      {y3dViewCore::cmdViewAlongY, false},
    {y3dViewCore::cmdShadedView, true},       {y3dViewCore::cmdShadedBackground, true},
    {y3dViewCore::cmdLightFollowsView, true}, {y3dViewCore::cmdShowOrigin, true},
    {y3dViewCore::cmdShowRapidMoves, true},   {y3dViewCore::cmdShowPlungeMoves, true},
    {y3dViewCore::cmdShowRetractMoves, true}, {y3dViewCore::cmdWrapOff, true},
    {y3dViewCore::cmdWrapX, true},            {y3dViewCore::cmdWrapY, true},
    {y3dViewCore::cmdSaveShadedImage, false},
};

// The material block switch: the job's drawables in the 3D view.
constexpr unsigned kShowMaterialBlockCommand = 33202;

const View3dCommand* Find3dViewCommand(unsigned id)
{
    const auto it = std::find_if(std::begin(k3dViewCommands), std::end(k3dViewCommands),
                                 [id](const View3dCommand& c) { return c.id == id; });
    return it == std::end(k3dViewCommands) ? nullptr : it;
}

} // namespace

void KorvaneApp::Load3dViewSettings()
{
    // The stored display settings of the 3D view; a view made later takes its background from them.
    y3dViewSettings& s = y3dGetViewSettings();
    s.savedTopColour = s.topColour = Get3dViewTopShadedBackgroundColour();
    s.savedBottomColour = s.bottomColour = Get3dViewBottomShadedBackgroundColour();
    s.useShadedBackground = Get3dViewUseShadedBackground();
}

void KorvaneApp::Register3dViewCommands(fwCommandRegistry& commands)
{
    for (const View3dCommand& command : k3dViewCommands) {
        const unsigned id = command.id;
        commands.SetHandler(
            id, [this](unsigned commandId) { Run3dViewCommand(commandId); },
            [this, id] { return Get3dViewCommandState(id); });
    }
    commands.SetHandler(
        kShowMaterialBlockCommand,
        [this](unsigned) {
            if (m_doc)
                m_doc->ToggleMaterialBlock();
            UpdateAllMenuStates();
            UpdateCommandStates();
        },
        [this] { return Get3dViewCommandState(kShowMaterialBlockCommand); });
}

bool KorvaneApp::Run3dViewCommand(unsigned commandId)
{
    y3dGraphicsWidget* view = Get3dView(false);
    if (!view || !view->OnCommand(commandId))
        return false;
    view->update();
    UpdateAllMenuStates();
    UpdateCommandStates();
    return true;
}

fwCommandRegistry::State KorvaneApp::Get3dViewCommandState(unsigned commandId)
{
    const View3dCommand* command = Find3dViewCommand(commandId);
    const y3dGraphicsWidget* view = Get3dView(false);
    if (commandId == kShowMaterialBlockCommand) {
        // Greyed unless the job's two drawables and the view exist; ticked while the matching one shows.
        const bool enabled = view && m_doc && m_doc->HasMaterialDrawables();
        return {enabled, enabled && m_doc->IsMaterialBlockShown(), true};
    }
    if (!command)
        return {};
    return {view != nullptr, view && view->IsCommandChecked(commandId), command->checkable};
}

bool KorvaneApp::Update3dViewCommandState(QAction* action, unsigned commandId)
{
    if (!Find3dViewCommand(commandId) && commandId != kShowMaterialBlockCommand)
        return false;
    const fwCommandRegistry::State state = Get3dViewCommandState(commandId);
    action->setEnabled(state.enabled);
    action->setCheckable(state.checkable);
    action->setChecked(state.checked);
    return true;
}

bool KorvaneApp::On3dViewZoomCommand(unsigned commandId)
{
    if ((commandId != kZoomToDrawingCommand && commandId != kZoomToWorkAreaCommand) || !Is3dViewActive())
        return false;
    return Run3dViewCommand(commandId);
}
