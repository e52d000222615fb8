// kfxtool job-dump FILE: the job file opened as the application opens it with no job open (the document's open,
// then the application's posted commands); prints {"ok", "version", "materialBlock", "documentDataVersion",
// "parameters", "guides", "snapGrid", "layers", "modelManager", "toolpaths", "toolpathPosData", "simulation",
// "posted", "messages", "error"} with what was read before a failure, and exits 1 when the open failed. Every
// file is read as a job file here (no drawing import without a window).
//
// kfxtool job-save IN OUT: IN read as job-dump reads it, then written to OUT; prints {"ok", "read", "written",
// "messages", "error"} and exits 1 on failure (the old OUT stays as it was).

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

#include <QTextStream>

namespace {

int RunJobDump(const QStringList& args);
int RunJobSave(const QStringList& args);
const kfxCommand s_jobDump("job-dump", "job-dump FILE", RunJobDump);
const kfxCommand s_jobSave("job-save", "job-save IN OUT", RunJobSave);

int RunJobDump(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_jobDump);
    kfxJobSession session;
    const bool ok = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    QJsonObject root = session.Dump();
    root[QStringLiteral("ok")] = ok;
    kfxPrintJson(QJsonDocument(root));
    return ok ? 0 : 1;
}

int RunJobSave(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_jobSave);
    kfxJobSession session;
    const bool read = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    const bool written = read && session.Job().WriteDocumentFile(args[1]);
    QJsonObject root;
    root[QStringLiteral("ok")] = written;
    root[QStringLiteral("read")] = read;
    root[QStringLiteral("written")] = written;
    root[QStringLiteral("messages")] = session.Messages();
    root[QStringLiteral("error")] = session.Error();
    kfxPrintJson(QJsonDocument(root));
    return written ? 0 : 1;
}

} // namespace
