// kfxtool job-import JOB FILE OUT: JOB opened as job-dump opens it, then FILE taken in and, when that worked, the
// job written to OUT. A path holding ".EPS", ".AI" or ".PDF" (upper-cased) goes through the PostScript import as
// the import command takes it (AddImportedObjects with the file's title: a layer "Importar - TITLE", or one per
// page; the objects that came in selected); any other through the reader the job's import of the sibling
// products' files picks for it (".mgx", ".y3m", ".y3d" in the lower-cased path, in that order). Prints {"ok",
// "messages", "posted", "toolpaths"}; "ok" is false when the job cannot be read, the import fails or the job
// cannot be written.

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

#include "drawing/veEntityGroup.h"
#include "geometry/geBox2.h"

#include <QFileInfo>

namespace {

int RunJobImport(const QStringList& args);
const kfxCommand s_jobImport("job-import", "job-import JOB FILE OUT", RunJobImport);

int RunJobImport(const QStringList& args)
{
    if (args.size() != 3)
        return kfxUsageError(s_jobImport);
    kfxJobSession session;
    bool ok = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    const QString upper = args[1].toUpper();
    if (upper.contains(QLatin1String(".EPS")) || upper.contains(QLatin1String(".AI")) ||
        upper.contains(QLatin1String(".PDF"))) {
        geBox2 bounds;
        veEntityGroup imported;
        ok = ok && session.Doc().AddImportedObjects(args[1], QFileInfo(args[1]).completeBaseName(), &bounds, &imported);
        if (ok && imported.GetCount() > 0)
            session.Doc().SelectEntityGroup(&imported);
    } else {
        ok = ok && session.Doc().ImportSiblingFile(args[1]);
    }
    ok = ok && session.Job().WriteDocumentFile(args[2]);
    QJsonObject root;
    root[QStringLiteral("ok")] = ok;
    root[QStringLiteral("messages")] = session.Messages();
    root[QStringLiteral("posted")] = session.Posted();
    root[QStringLiteral("toolpaths")] = kfxJobSession::Toolpaths();
    kfxPrintJson(QJsonDocument(root));
    return 0;
}

} // namespace
