// kfxtool guides-make SPEC OUT: writes the object record of a guide manager (as the job file stores it) from a
// text of lines "shown 0|1" and "guide X Y ANGLE [locked] [id {GUID}]"; "#" starts a comment. The file is
// written whole or not at all.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxScriptLines.h"
#include "view2d/vcGuideLine.h"

#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace {

// Turns a line script into a stored guide manager in three stages: a callback checks the words of
// a line and fills one manager, an archive stores that manager into memory, and the bytes then go
// to the output file. If the script pass fails, the command ends before the output is opened and
// the guides gathered so far go with the manager. Success prints the guide count and the byte
// count.
int RunGuidesMake(const QStringList& args);
// The function is declared ahead of this object because each needs the other: the command is built
// from the function, and the function passes the command to kfxUsageError.
const kfxCommand s_guidesMake("guides-make", "guides-make SPEC OUT", RunGuidesMake);

int RunGuidesMake(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_guidesMake);
    vcGuideLineManager manager;
    // Set before parsing, so it holds for a script without a shown line.
    manager.SetShown(true);
    QString error;
    const bool ok = kfxForEachScriptLine(
        args[0],
        [&manager](const QStringList& w, QString& problem) {
            if (w[0] == QLatin1String("shown")) {
                if (w.size() != 2 || (w[1] != QLatin1String("0") && w[1] != QLatin1String("1"))) {
                    problem = QStringLiteral("usage: shown 0|1");
                    return false;
                }
                manager.SetShown(w[1] == QLatin1String("1"));
                return true;
            }
            if (w[0] != QLatin1String("guide") || w.size() < 4) {
                problem = QStringLiteral("usage: guide X Y ANGLE [locked] [id {GUID}] or shown 0|1");
                return false;
            }
            double v[3];
            for (int i = 0; i < 3; ++i) {
                bool number = false;
                v[i] = w[i + 1].toDouble(&number);
                if (!number || !std::isfinite(v[i])) {
                    problem = QStringLiteral("\"%1\" is not a number").arg(w[i + 1]);
                    return false;
                }
            }
            auto guide = std::make_unique<vcGuideLine>(v[0], v[1], v[2]);
            // In "guide 10 20 90 locked id {GUID}" w has 7 words: i = 4 is locked, i = 5 is id and
            // consumes w[6], and the extra ++i steps over it.
            for (qsizetype i = 4; i < w.size(); ++i) {
                UUID id{};
                if (w[i] == QLatin1String("locked")) {
                    guide->SetLocked(true);
                } else if (w[i] == QLatin1String("id") && i + 1 < w.size() && vcGuidFromText(w[i + 1], id)) {
                    guide->SetId(id);
                    ++i;
                } else {
                    problem = QStringLiteral("\"%1\" is neither locked nor id {GUID}").arg(w[i]);
                    return false;
                }
            }
            // Released only once the whole line is accepted; until then an early return frees the
            // guide.
            manager.AddGuide(guide.release());
            return true;
        },
        error);
    if (!ok)
        return kfxFail(error);
    fwMemFile memory;
    {
        fwArchive ar(&memory, fwArchive::store);
        ar.WriteObject(&manager);
        // Closed before memory.Data() is read, so that the bytes are complete.
        ar.Close();
    }
    QSaveFile out(args[1]);
    const std::vector<uint8_t>& bytes = memory.Data();
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit())
        return kfxFail(QStringLiteral("\"%1\" cannot be written: %2").arg(args[1], out.errorString()));
    QJsonObject result;
    result.insert(QStringLiteral("guides"), manager.GetCount());
    result.insert(QStringLiteral("bytes"), qint64(bytes.size()));
    return kfxPrintJson(QJsonDocument(result));
}

} // namespace
