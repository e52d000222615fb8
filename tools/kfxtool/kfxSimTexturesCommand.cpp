// kfxtool sim-textures INSTALL_DIR
//
// The simulation's material texture list as the program builds it at start-up from the folder "Textures" of the
// installation folder INSTALL_DIR, with the material index and quality the "Shading" settings then give.
// Prints {"entries": [{"name", "path"}], "materialIndex", "quality"} (path "" for entry 0 and folder headings).

#include "strategies/SimulationSettings.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utInstallFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunSimTextures(const QStringList& args);
const kfxCommand s_simTexturesCommand{"sim-textures", "sim-textures INSTALL_DIR", RunSimTextures};

int RunSimTextures(const QStringList& args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return kfxUsageError(s_simTexturesCommand);
    if (!QDir(args[0]).exists())
        return kfxFail(QStringLiteral("\"%1\" is not a folder").arg(args[0]));
    utSetInstallFolder(QDir(args[0]).absolutePath());
    LoadSimulationTextures();
    const SimulationShadingSettings& s = GetShadingSettings();
    QJsonArray entries;
    for (int i = 0; i < s.textureNames.size(); ++i) {
        QJsonObject entry;
        entry[QStringLiteral("name")] = s.textureNames[i];
        entry[QStringLiteral("path")] = i < s.texturePaths.size() ? s.texturePaths[i] : QString();
        entries.append(entry);
    }
    QJsonObject root;
    root[QStringLiteral("entries")] = entries;
    root[QStringLiteral("materialIndex")] = s.materialIndex;
    root[QStringLiteral("quality")] = s.quality;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
