// kfxtool job-import JOB FILE OUT: JOB opened as job-dump opens it, then FILE taken in by the reader the job's
// import of the sibling products' files picks for it (".mgx", ".y3m", ".y3d" in the lower-cased path, in that
// order) and, when that worked, the job written to OUT. Prints {"ok", "messages", "posted", "toolpaths"} and
// exits 1 when the job cannot be read, the import fails or the job cannot be written.

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

namespace {

int RunJobImport(const QStringList& args);
const kfxCommand s_jobImport("job-import", "job-import JOB FILE OUT", RunJobImport);

int RunJobImport(const QStringList& args)
{
    if (args.size() != 3)
        return kfxUsageError(s_jobImport);
    kfxJobSession session;
    bool ok = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    ok = ok && session.Doc().ImportSiblingFile(args[1]);
    ok = ok && session.Job().WriteDocumentFile(args[2]);
    QJsonObject root;
    root[QStringLiteral("ok")] = ok;
    root[QStringLiteral("messages")] = session.Messages();
    root[QStringLiteral("posted")] = session.Posted();
    root[QStringLiteral("toolpaths")] = kfxJobSession::Toolpaths();
    kfxPrintJson(QJsonDocument(root));
    return ok ? 0 : 1;
}

} // namespace
