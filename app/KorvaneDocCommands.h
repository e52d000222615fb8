#pragma once
// The job document's command table: each selection and structure command with the rule that enables it (the
// state the menus, tool-box icons and keys show) and the handler that runs it, and the table of the commands the
// program offers that are not built yet, which stay greyed. The running program registers both with its command
// registry; developer tools run the same handlers on a job without a window.

#include <vector>

class KorvaneCadDoc;

// The keys held when a command runs.
struct KorvaneCommandKeys
{
    bool shift = false;
    bool ctrl = false;
};

struct KorvaneCommandState
{
    bool enabled = true;
    bool checked = false;
};

struct KorvaneDocCommand
{
    unsigned id;
    KorvaneCommandState (*rule)(KorvaneCadDoc& doc);
    void (*run)(KorvaneCadDoc& doc, const KorvaneCommandKeys& keys);
    // Also runs while the job setup form is open (only the working count holds it back).
    bool whileSetupFormOpen = false;
};

// The document's commands in the order of their ids' menus.
const std::vector<KorvaneDocCommand>& KorvaneDocCommandTable();
// The align, boolean, clipboard, export, image and zoom commands, part of the table above.
const std::vector<KorvaneDocCommand>& KorvaneEditDocCommandTable();
// The model commands (KorvaneDocCommandsModels.cpp), part of the table above.
const std::vector<KorvaneDocCommand>& KorvaneModelDocCommandTable();
// Clears the working model's cells inside (or outside) the selected closed vectors as one undo step; with
// `report` a clear that changed nothing while the components hold the model sends the user to the component
// manager. True when a cell changed.
bool KorvaneClearModelByVectors(KorvaneCadDoc& doc, bool outside, bool report);
const KorvaneDocCommand* KorvaneFindDocCommand(unsigned id);
// The state of the command's rule before it runs; the handler runs only when that state is enabled (ran tells).
// An unknown id is reported disabled and does not run.
KorvaneCommandState KorvaneExecuteDocCommand(KorvaneCadDoc& doc, unsigned id, const KorvaneCommandKeys& keys,
                                             bool* ran);

// A command of the tabs, menus or keys whose work is still to come: greyed everywhere, never run.
struct KorvaneUnbuiltCommand
{
    unsigned id;
    const char* text;
};
const std::vector<KorvaneUnbuiltCommand>& KorvaneUnbuiltCommands();
bool KorvaneIsUnbuiltCommand(unsigned id);
