// The application's job file commands: File Open and the recent files, File Save and Save As, and the saving
// behind the close question.

#include "app/ui/KorvaneApp.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneJobFile.h"
#include "app/ui/KorvaneAppDocFrame.h"
#include "app/ui/MainFrame.h"
#include "resources/kfxStringTable.h"
#include "strategies/ui/SheetForm.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The extension Save looks for at the end of a job's path.
bool HasJobExtension(const QString& path)
{
    return path.right(4).toLower() == QLatin1String(".krf");
}

} // namespace

QString KorvaneApp::AskSaveFilePath(const QString& defaultName)
{
    // String 241 is "Ficheiros Kerfix (*.krf)|*.krf||".
    const QStringList parts = kfxLoadString(kJobFilterString).split(u'|');
    QFileDialog dialog(m_mainFrame.get());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("krf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (parts.size() >= 2)
        dialog.setNameFilter(parts[0]);
    if (!defaultName.isEmpty())
        dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

bool KorvaneApp::OnFileCommand(unsigned commandId)
{
    if (commandId == kFileOpenCommand) {
        OnFileOpen();
    } else if (commandId == kFileSaveCommand) {
        if (m_doc)
            SaveDocument();
    } else if (commandId == kFileSaveAsCommand) {
        if (m_doc)
            SaveDocumentAs();
    } else if (commandId >= kRecentFileFirstCommand && commandId < kRecentFileFirstCommand + kRecentFileCount) {
        const QStringList files = ReadRecentFiles();
        const int index = int(commandId - kRecentFileFirstCommand);
        if (index < files.size() && !files[index].isEmpty())
            OpenDocumentFile(files[index]);
    } else {
        return false;
    }
    return true;
}

bool KorvaneApp::UpdateFileCommandState(QAction* action, unsigned commandId, bool working) const
{
    if (commandId == kFileOpenCommand)
        action->setEnabled(!working);
    else if (commandId >= kRecentFileFirstCommand && commandId <= kRecentFileLastCommand)
        // A recent file's entry (not the stand-in shown while there is none).
        action->setEnabled(!working && action->property("kfxRecentFile").toBool());
    else if (commandId == kFileSaveCommand || commandId == kFileSaveAsCommand)
        action->setEnabled(m_doc && !IsJobSetupFormOpen() && !working);
    else
        return false;
    return true;
}

void KorvaneApp::OnFileOpen()
{
    if (IsWorking() || !m_mainFrame)
        return;
    const QString path = AskOpenFilePath(QStringLiteral("krf"), kJobFilterString);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

KorvaneCadDoc* KorvaneApp::OpenDocumentFile(const QString& path)
{
    if (!m_mainFrame)
        return nullptr;
    // A damaged job is refused with its error before anything is closed: the open job stays open.
    if (!KorvaneJobFile::CheckJobFileOpens(path))
        return nullptr;
    if (!CloseDocument(true))
        return nullptr;
    if (m_doc) // a job of another kind stayed open
        return nullptr;
    if (!m_docFrame)
        m_docFrame = std::make_unique<KorvaneAppDocFrame>(this);
    m_doc = std::make_unique<KorvaneCadDoc>(m_docFrame.get());
    CreateCadView();
    bool opened = false;
    {
        KorvaneJobFile job(*m_doc);
        opened = KorvaneOpenDocumentFile(job, *m_doc, path);
    }
    if (!opened) {
        // The reader has reported its error; the new document goes and the start-up panel stays.
        DestroyJob();
        SetFrameStartupMode(true);
        return nullptr;
    }
    // As the framework does after an open: the path, the title and the recent files.
    m_doc->SetPathName(QFileInfo(path).absoluteFilePath());
    m_doc->SetTitleFromPath(m_doc->GetPathName());
    AddToRecentFileList(m_doc->GetPathName());
    ShowJobView();
    return m_doc.get();
}

bool KorvaneApp::WriteDocumentFile(const QString& path)
{
    if (!m_doc)
        return false;
    KorvaneJobFile job(*m_doc);
    if (!job.WriteDocumentFile(path))
        return false; // reported; the job stays modified under its old path
    m_doc->SetTitleFromPath(path);
    AddToRecentFileList(path);
    ShowJobTitle();
    return true;
}

bool KorvaneApp::SaveDocument()
{
    if (!m_doc)
        return false;
    const QString path = m_doc->GetPathName();
    if (!path.isEmpty() && HasJobExtension(path))
        return WriteDocumentFile(path);
    return SaveDocumentAs();
}

bool KorvaneApp::SaveDocumentAs()
{
    if (!m_doc)
        return false;
    // The job's own name with the job extension, else its title.
    QString defaultName;
    const QString path = m_doc->GetPathName();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        defaultName = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".krf");
    } else if (!m_doc->GetTitle().isEmpty()) {
        defaultName = m_doc->GetTitle();
    }
    const QString chosen = AskSaveFilePath(defaultName);
    if (chosen.isEmpty())
        return false;
    return WriteDocumentFile(chosen);
}

int KorvaneAppHooks::GetDocumentCount() const
{
    KorvaneApp* app = KorvaneApp::Get();
    return app && app->GetCadDoc() ? 1 : 0;
}

bool KorvaneAppHooks::OpenDocumentFile(const QString& path)
{
    if (KorvaneApp* app = KorvaneApp::Get())
        app->OpenDocumentFile(path);
    return true;
}
