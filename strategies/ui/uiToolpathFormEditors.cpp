/*
 * Keeps one table from dialog name to form factory and recalculator. Lookups return pointers into
 * it, and a recalculator missing there is taken from the strategy's own.
 */
#include "strategies/ui/uiToolpathFormEditors.h"

#include "strategies/ToolpathRecalculation.h"

#include <map>

namespace {

struct Editor
{
    uiToolpathEditFormFactory form;
    uiToolpathRecalculator recalculate;
};

std::map<QString, Editor>& Editors()
{
    // Built on first use, so static registrations in other source files can run before this file's
    // own statics.
    static std::map<QString, Editor> editors;
    return editors;
}

} // namespace

void RegisterToolpathEditor(const QString& editingDialog, uiToolpathEditFormFactory form,
                            uiToolpathRecalculator recalculate)
{
    Editors()[editingDialog] = Editor{std::move(form), std::move(recalculate)};
}

const uiToolpathEditFormFactory* FindToolpathEditForm(const QString& editingDialog)
{
    const auto it = Editors().find(editingDialog);
    return it == Editors().end() || !it->second.form ? nullptr : &it->second.form;
}

const uiToolpathRecalculator* FindToolpathRecalculator(const QString& editingDialog)
{
    const auto it = Editors().find(editingDialog);
    if (it != Editors().end() && it->second.recalculate)
        return &it->second.recalculate;
    // The strategy's own recalculation where the form registers none.
    const StrategyRecalculation core = FindStrategyRecalculation(editingDialog);
    if (!core)
        return nullptr;
    // Static because the caller gets a pointer to the wrapper; map nodes don't move when further
    // names are added, so earlier pointers stay valid.
    static std::map<QString, uiToolpathRecalculator> coreRecalculators;
    uiToolpathRecalculator& wrapped = coreRecalculators[editingDialog];
    if (!wrapped)
        wrapped = core;
    return &wrapped;
}
