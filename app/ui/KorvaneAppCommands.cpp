// The application's file import and tool database commands.

#include "app/ui/KorvaneApp.h"

#include "app/KorvaneCadDoc.h"
#include "app/ui/MainFrame.h"
#include "drawing/veEntityGroup.h"
#include "geometry/geBox2.h"
#include "machining/mcToolDbEditor.h"
#include "machining/ui/mcToolDatabaseDialog.h"
#include "resources/kfxStringTable.h"
#include "strategies/ui/SheetForm.h"
#include "util/utMessageBox.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {

// The file dialog's filters of a string of the form "text|patterns|text|patterns||": each text with its
// patterns in the brackets the dialog reads.
QStringList DialogFilters(const QString& filterString)
{
    QStringList filters;
    const QStringList parts = filterString.split(u'|');
    // Texts stand at even places and their patterns behind them; an unpaired last piece is left
    // out. "DXF (*.dxf)|*.dxf||" splits into four parts, the last two empty: the first pass gives
    // "DXF (*.dxf)" and the second stops at the empty text.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString text = parts[i];
        // The text's own last bracket is cut, or the patterns would show twice. "Drawings (2D)
        // (*.dxf)" with "*.dxf;*.dwg" becomes "Drawings (2D) (*.dxf *.dwg)", as Qt separates
        // patterns by spaces.
        const qsizetype bracket = text.lastIndexOf(u'(');
        if (bracket >= 0)
            text.truncate(bracket);
        filters << text.trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    }
    return filters;
}

// String 376: the toolpaths of a 3D model or machining file could not be read.
constexpr unsigned kFailedImportString = 376;

// The readers of the import command, in the order the path is searched for their extensions.
enum class ImportKind
{
    PostScript,
    DxfDwg,
    Mgx,
    Y3d,
    Y3m,
    Unknown
};

ImportKind ImportKindOf(const QString& path)
{
    // The extensions below are in upper case, so "part.dxf" and "PART.DXF" give the same kind. The
    // first match wins.
    const QString upper = path.toUpper();
    const auto has = [&upper](const char* extension) { return upper.contains(QLatin1String(extension)); };
    if (has(".EPS") || has(".AI") || has(".PDF"))
        return ImportKind::PostScript;
    if (has(".DXF") || has(".DWG"))
        return ImportKind::DxfDwg;
    if (has(".MGX"))
        return ImportKind::Mgx;
    if (has(".Y3D"))
        return ImportKind::Y3d;
    if (has(".Y3M"))
        return ImportKind::Y3m;
    return ImportKind::Unknown;
}

} // namespace

// An empty result means the user cancelled; callers must test for it before using the path.
QString KorvaneApp::AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId)
{
    QFileDialog dialog(m_mainFrame.get());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setNameFilters(DialogFilters(kfxLoadString(filterStringId)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

QString KorvaneApp::AskExportFilePath(const QString& defaultExtension, unsigned filterStringId,
                                      const QString& suggested)
{
    // Only the source of the filter text differs, so both export questions share one dialog setup.
    return AskExportFilePathFiltered(defaultExtension, kfxLoadString(filterStringId), suggested);
}

QString KorvaneApp::AskExportFilePathFiltered(const QString& defaultExtension, const QString& filter,
                                              const QString& suggested)
{
    QFileDialog dialog(m_mainFrame.get());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Setting this option to false keeps Qt's overwrite question, so a returned path may name an
    // existing file the user has agreed to replace.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    // Added to a name typed without an extension: with "dxf", "part" comes back as "part.dxf".
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setNameFilters(DialogFilters(filter));
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// True means the id is one of the two handled here, even if the handler then did nothing, for
// instance because the user cancelled.
bool KorvaneApp::OnAppCommand(unsigned commandId)
{
    if (commandId == kImportCommand)
        OnFileImport();
    else if (commandId == kToolDatabaseCommand)
        OnToolDatabase();
    else
        return false;
    return true;
}

// The import needs an open job to put its objects in, while the tool database can be opened
// without one. For other ids the action is left untouched and the answer is false.
bool KorvaneApp::UpdateAppCommandState(QAction* action, unsigned commandId, bool working) const
{
    if (commandId == kImportCommand)
        action->setEnabled(GetDocumentCount() > 0 && !IsJobSetupFormOpen() && !working);
    else if (commandId == kToolDatabaseCommand)
        action->setEnabled(!IsJobSetupFormOpen() && !working);
    else
        return false;
    return true;
}

void KorvaneApp::OnFileImport()
{
    // The order matters: the drawing form is asked to close only once it is known that no work is
    // going on and a job is open. A false answer ends this run of the command.
    if (IsWorking() || !m_doc || !CloseDrawingFormAndRepost(kImportCommand))
        return;
    const QString path = AskOpenFilePath(QStringLiteral("dxf"), kImportFilterString);
    if (path.isEmpty())
        return;
    // Done only after a path was chosen, so cancelling the dialog leaves the user's selection as
    // it was.
    m_doc->ClearSelection();
    // The loaded string is itself the format and takes the path as its argument. asprintf reads
    // narrow strings as UTF-8, hence both conversions.
    const QString failedImport = QString::asprintf(qUtf8Printable(kfxLoadString(kFailedImportString)),
                                                   qUtf8Printable(path));
    switch (ImportKindOf(path)) {
    case ImportKind::DxfDwg: {
        geBox2 bounds;
        // The reader fills in the bounds, but nothing here uses them.
        m_doc->ImportDxfDwg(path, QFileInfo(path).completeBaseName(), &bounds, true);
        m_doc->RedrawView(true);
        break;
    }
    case ImportKind::PostScript: {
        // the objects that came in are selected
        geBox2 bounds;
        veEntityGroup imported;
        // The group is looked at only after a successful import; if that fails or brings nothing
        // in, the selection stays empty. The redraw follows in either case.
        if (m_doc->AddImportedObjects(path, QFileInfo(path).completeBaseName(), &bounds, &imported) &&
            imported.GetCount() > 0)
            m_doc->SelectEntityGroup(&imported);
        m_doc->RedrawView(true);
        break;
    }
    case ImportKind::Mgx:
        m_doc->ReadMgxFile(path);
        break;
    case ImportKind::Y3d:
        if (!m_doc->ImportY3dFile(path))
            utMessageBox(failedImport, MB_USERICON);
        break;
    case ImportKind::Y3m:
        if (!m_doc->ReadY3x_file(path, nullptr))
            utMessageBox(failedImport, MB_USERICON);
        break;
    case ImportKind::Unknown:
        utMessageBox(QStringLiteral("Format Not Implemented"), MB_USERICON);
        break;
    }
}

void KorvaneApp::OnToolDatabase()
{
    // Tested here as well as in UpdateAppCommandState, so the command has no effect during work
    // even when it does not come from a greyed menu entry.
    if (IsWorking())
        return;
    mcToolDbEditor::Options options;
    // Of the type numbers 0 to 9, only 7 is not offered.
    options.allowedTypes = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    options.typeChangeable = true;
    options.passDepthShown = true;
    mcToolDatabaseDialog dialog(options, nullptr);
    // Modal: the call returns when the dialog closes, and its result is not needed.
    dialog.exec();
}
