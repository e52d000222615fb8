// The program's runner of the tool database dialog for the scripts: modal over the active window.

#include "luabindings/luaToolDatabase.h"
#include "machining/mcTool.h"
#include "machining/ui/mcToolDatabaseDialog.h"

#include <QApplication>

namespace {
std::unique_ptr<mcTool> RunDialog(const mcToolDbEditor::Options& options)
{
    mcToolDatabaseDialog dialog(options, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::unique_ptr<mcTool>(dialog.GetSelectedTool());
}

// Installed when the program starts (the library is linked whole).
const bool s_installed = (luaSetToolDatabaseRunner(&RunDialog), true);
} // namespace
