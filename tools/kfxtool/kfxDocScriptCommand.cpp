// kfxtool doc-script FILE [--inch] [--size W,H,T] [--title T]: a new job made through a new-document request
// (block corner at 0,0, Z zero on top, 1000 x 1000 x 20 by default, millimetres unless --inch, the title "Novo"
// unless given) with a stand-in 2D view and no window, then one step per line of FILE (see KorvaneDocScript.h).
// Prints the title, the posted commands, each step's result, messages and state, and the layers with their
// objects. A line that cannot be run ends the command with exit status 2 and its line number.

#include "app/KorvaneDocScript.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

namespace {

int RunDocScript(const QStringList& args);
const kfxCommand s_docScript("doc-script", "doc-script FILE [--inch] [--size W,H,T] [--title T]", RunDocScript, true);

int RunDocScript(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_docScript);
    KorvaneDocScriptOptions options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--inch")) {
            options.inch = true;
        } else if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char(','));
            bool ok = parts.size() == 3;
            double values[3] = {0.0, 0.0, 0.0};
            for (int k = 0; ok && k < 3; ++k) {
                values[k] = parts[k].toDouble(&ok);
                ok = ok && std::isfinite(values[k]) && values[k] > 0.0;
            }
            if (!ok)
                return kfxFail(QStringLiteral("not a size W,H,T: %1").arg(args[i]));
            options.width = values[0];
            options.height = values[1];
            options.thickness = values[2];
        } else if (args[i] == QLatin1String("--title") && i + 1 < args.size()) {
            options.title = args[++i];
        } else {
            return kfxUsageError(s_docScript);
        }
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(args[0]));
    const QString script = QString::fromUtf8(file.readAll());
    try {
        return kfxPrintJson(QJsonDocument(KorvaneRunDocScript(script, QFileInfo(args[0]).absolutePath(), options)));
    } catch (const KorvaneDocScriptError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
}

} // namespace
