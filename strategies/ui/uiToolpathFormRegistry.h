#pragma once
// The forms of the toolpath commands: each strategy's form file registers, for its command id, how a new form is
// built and with which template, caption and header bitmap it is shown. The application's toolpath command
// pattern looks the command up once the job's material is set up.

#include <functional>

class utTaskPanelDlg;

// A new form for the command and how to show it (the caption and bitmap may depend on the form's mode).
struct uiToolpathFormShow
{
    utTaskPanelDlg* form = nullptr;
    int templateId = 0;
    int captionId = 0;
    int iconId = 0;
};

using uiToolpathFormFactory = std::function<uiToolpathFormShow()>;

// Registers the factory of `commandId` (a later registration of the same id replaces it).
void RegisterToolpathFormCommand(unsigned commandId, uiToolpathFormFactory factory);
// The factory of the command, or null when no form is registered for it.
const uiToolpathFormFactory* FindToolpathFormCommand(unsigned commandId);

// Registers at start-up: `static uiToolpathFormRegistration reg(32894, [] { ... });` in the form's file.
struct uiToolpathFormRegistration
{
    uiToolpathFormRegistration(unsigned commandId, uiToolpathFormFactory factory)
    {
        RegisterToolpathFormCommand(commandId, std::move(factory));
    }
};
