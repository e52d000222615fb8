#pragma once
// The forms and recalculations of existing toolpaths, by the toolpath's "EditingDialog" name ("uiPocketMachineForm",
// "KerfixFlatToolpathDialog", "uiDrillForm", ...). Each strategy's form file registers, next to its command's form:
//
//   static uiToolpathEditorRegistration editor("uiDrillForm",
//       [](mcToolpath* toolpath) {            // the edit command: a form loaded from the toolpath
//           auto* form = new uiDrillForm(0);
//           if (!form->LoadFromToolpath(toolpath)) { delete form; return uiToolpathFormShow{}; }
//           return uiToolpathFormShow{form, 278, 355, 278};
//       },
//       [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress) {
//           ...                               // Recalculate All: the Read function, then the calculator
//       });
//
// The program's toolpath manager host opens the form in the toolpath tab (its ids from the manager's table where
// that gives them, else the factory's) and runs the recalculation in replace mode.

#include "strategies/ui/uiToolpathFormRegistry.h"

#include <QString>

#include <functional>

class mcToolpath;
class mcToolpathPosData;
class utProgressBar;

// Builds the form of a toolpath being edited, loaded from it; a null form when the toolpath cannot be read.
using uiToolpathEditFormFactory = std::function<uiToolpathFormShow(mcToolpath* toolpath)>;
// Recalculates a toolpath from its stored parameters with the job's material setup (not interactive, the toolpath
// replaced in place); false when reading or calculating fails.
using uiToolpathRecalculator =
    std::function<bool(mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress)>;

// Either may be empty (a form without a recalculation, ...). A later registration of the name replaces both.
void RegisterToolpathEditor(const QString& editingDialog, uiToolpathEditFormFactory form,
                            uiToolpathRecalculator recalculate);
// Null when nothing is registered under the name (compared exactly); a form without a recalculation of its own
// answers with its strategy's (ToolpathRecalculation.h).
const uiToolpathEditFormFactory* FindToolpathEditForm(const QString& editingDialog);
const uiToolpathRecalculator* FindToolpathRecalculator(const QString& editingDialog);

struct uiToolpathEditorRegistration
{
    uiToolpathEditorRegistration(const char* editingDialog, uiToolpathEditFormFactory form,
                                 uiToolpathRecalculator recalculate = {})
    {
        RegisterToolpathEditor(QString::fromLatin1(editingDialog), std::move(form), std::move(recalculate));
    }
};
