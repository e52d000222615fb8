/*
 * Holds the one set of simulation shading settings and moves it between memory, the settings file
 * and a job's stream. GetShadingSettings creates the object on first use and installs an adapter
 * through which the 3D view reads the current values. The material is an index into two parallel
 * lists, names and paths, which are filled from the texture folders. Until that has happened
 * ResolveMaterialIndex cannot judge an index and passes it through, so LoadSimulationTextures
 * builds the list first and then reads the index again. A job's stream carries the material by
 * name instead, since an index depends on the pictures installed.
 */
#include "strategies/SimulationSettings.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "util/utDirRead.h"
#include "util/utInstallFolder.h"
#include "util/utProfile.h"
#include "view3d/y3dSimulationSettings.h"

#include <algorithm>

namespace {

constexpr unsigned kSolidColourString = 138; // "Usar Cor Sólida"
const QString kTexturePrefix = QStringLiteral("   ");

// What the 3D view reads of the shading settings.
class ShadingSettingsView : public y3dSimulationSettings
{
public:
    // Keeps a reference, not a copy, so a changed setting is seen at the next read; the settings
    // object must outlive the view.
    explicit ShadingSettingsView(SimulationShadingSettings& s) : m_s(s) {}
    bool LightFollowsView() const override { return m_s.lightFollowsView; }
    void SetLightFollowsView(bool follow) override { m_s.lightFollowsView = follow; }
    int FillMode() const override { return m_s.fillMode; }
    COLORREF InlayColour() const override { return m_s.inlayColour; }
    QString MaterialTexturePath() const override { return m_s.GetMaterialTextureName(m_s.materialIndex); }

private:
    SimulationShadingSettings& m_s;
};

// A folder's display name: the text after the last separator without leading digits and '_'.
QString FolderDisplayName(QString path)
{
    // With a trailing separator left on, the text after the last one would be empty.
    utDirRead::StripTrailingSeparators(path);
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    qsizetype skip = 0;
    // "Textures/01_Woods" becomes "Woods". A name made up of digits and '_' alone becomes empty.
    while (skip < name.size() && (name[skip] == QLatin1Char('_') || name[skip].isDigit()))
        ++skip;
    return name.mid(skip);
}

// The file name without folder and extension.
QString FileDisplayName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    // Cutting at the last dot keeps earlier ones: "oak.v2.jpg" becomes "oak.v2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

} // namespace

SimulationShadingSettings& GetShadingSettings()
{
    static SimulationShadingSettings settings;
    static ShadingSettingsView view(settings);
    // The static's initialiser runs once, so the view is installed on the first call and not
    // again.
    static const bool installed = [] {
        y3dSetSimulationSettings(&view);
        return true;
    }();
    (void)installed;
    // Both lists get their entry 0 together, because an index must mean the same entry in each.
    if (settings.textureNames.isEmpty()) {
        settings.textureNames << kfxLoadString(kSolidColourString);
        settings.texturePaths = QStringList{QString()};
    }
    return settings;
}

void SimulationShadingSettings::Load()
{
    materialIndex = ResolveMaterialIndex(
        utGetProfileInt(kShadingSection, QStringLiteral("DefaultMaterialIndex"), materialIndex));
    // The older flag supplies the default for the newer key: a file with "UseInlayColour" set and
    // no "SimulationFillMode" gives mode 1, while a stored "SimulationFillMode" wins over the
    // flag.
    const bool inlay = utGetProfileBool(kShadingSection, QStringLiteral("UseInlayColour"), fillMode == 1);
    fillMode = utGetProfileInt(kShadingSection, QStringLiteral("SimulationFillMode"), inlay ? 1 : 0);
    inlayColour = uint32_t(utGetProfileInt(kShadingSection, QStringLiteral("InlayColour"), int(inlayColour)));
    materialColour = uint32_t(utGetProfileInt(kShadingSection, QStringLiteral("MaterialColour"), int(materialColour)));
    toolpathColour = uint32_t(utGetProfileInt(kShadingSection, QStringLiteral("ToolpathColour"), int(toolpathColour)));
    animate = utGetProfileBool(kShadingSection, QStringLiteral("AnimateSimulation"), animate);
    drawTool = utGetProfileBool(kShadingSection, QStringLiteral("DrawTool"), drawTool);
}

void SimulationShadingSettings::Save() const
{
    // One write of the settings file for the seven keys.
    utWriteProfileInts(kShadingSection, {{QStringLiteral("DefaultMaterialIndex"), materialIndex},
                                         {QStringLiteral("InlayColour"), int(inlayColour)},
                                         {QStringLiteral("MaterialColour"), int(materialColour)},
                                         {QStringLiteral("ToolpathColour"), int(toolpathColour)},
                                         {QStringLiteral("SimulationFillMode"), fillMode},
                                         {QStringLiteral("AnimateSimulation"), animate ? 1 : 0},
                                         {QStringLiteral("DrawTool"), drawTool ? 1 : 0}});
}

int SimulationShadingSettings::FindMaterialTexture(const QString& name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    // Trimming both sides removes the three-blank prefix of files below a heading, so "oak" finds
    // "   Oak". Headings and entry 0 can match too, and the first match in list order wins.
    for (int i = 0; i < textureNames.size(); ++i)
        if (textureNames[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SimulationShadingSettings::GetMaterialTextureName(int index) const
{
    if (index <= 0 || index >= texturePaths.size())
        return QString();
    return texturePaths[index];
}

int SimulationShadingSettings::ResolveMaterialIndex(int index) const
{
    if (!texturesListed)
        return index;
    // Index 0 is valid although its path is empty, as it stands for the solid colour; an empty
    // path elsewhere means a heading or no entry. With a heading at 1 and a picture at 2, index 1
    // becomes 2.
    if (index == 0 || !GetMaterialTextureName(index).isEmpty())
        return index;
    for (int i = 1; i < texturePaths.size(); ++i)
        if (!texturePaths[i].isEmpty())
            return i;
    return 0;
}

void SimulationShadingSettings::ListTextures(const QString& texturesFolder)
{
    // Both lists start over with one entry each; the builder appends to them in pairs.
    textureNames = QStringList{kfxLoadString(kSolidColourString)};
    texturePaths = QStringList{QString()};
    BuildSimulationTextureList(texturesFolder, textureNames, texturePaths);
    texturesListed = true;
}

void SimulationShadingSettings::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // The display name is stored with its prefix, and an empty name stands for the solid
        // colour.
        const QString material =
            materialIndex > 0 && materialIndex < textureNames.size() ? textureNames[materialIndex] : QString();
        // The order of the fields is the file format and must match the reads below. The fill mode
        // is written twice, first as an inlay flag and then in full at the end: mode 2 gives flag
        // 0 and later the value 2.
        ar << kStreamVersion << int32_t(inlayColour) << int32_t(animate ? 1 : 0)
           << int32_t(updateAtEveryRetract ? 1 : 0) << int32_t(0) << int32_t(100) << int32_t(fillMode == 1 ? 1 : 0)
           << int32_t(lightFollowsView ? 1 : 0) << int32_t(drawTool ? 1 : 0) << material << int32_t(fillMode)
           << int32_t(materialColour) << int32_t(toolpathColour);
        return;
    }
    const int32_t version = ar.ReadInt32();
    // Thrown before a setting is changed, so a refused stream leaves the current settings as they
    // were.
    if (version > kStreamVersion)
        throw fwTextException("CSimulationForm::Serialize - wrong version");
    inlayColour = uint32_t(ar.ReadInt32());
    // Values that are not used must still be read, or the fields after them would be taken from
    // the wrong place.
    ar.ReadInt32(); // animate: the user's setting stays
    ar.ReadInt32(); // update at every retract
    ar.ReadInt32();
    ar.ReadInt32();
    fillMode = ar.ReadInt32() != 0 ? 1 : 0;
    ar.ReadInt32();
    lightFollowsView = false;
    ar.ReadInt32(); // draw tool
    const QString material = ar.ReadString();
    if (material.isEmpty()) {
        materialIndex = 0;
    } else {
        const int found = FindMaterialTexture(material);
        // A name missing from this installation falls back to index 2, which is then moved to the
        // first picture if it turns out to be a heading or no entry.
        materialIndex = ResolveMaterialIndex(found >= 0 ? found : 2);
    }
    // A version 1 stream ends before these fields: the fill mode stays at the 0 or 1 of the flag,
    // and both colours keep their present values.
    if (version >= 2) {
        fillMode = ar.ReadInt32();
        materialColour = uint32_t(ar.ReadInt32());
        toolpathColour = uint32_t(ar.ReadInt32());
    }
}

void BuildSimulationTextureList(const QString& texturesFolder, QStringList& names, QStringList& paths)
{
    utDirRead folders;
    folders.BuildDirectoryList(texturesFolder, true);
    folders.SortDirs();
    // Folder and file indexes of utDirRead start at 1, so the loops run up to and including the
    // count.
    for (unsigned d = 1; d <= folders.NumberOfDirs(); ++d) {
        const QString folder = folders.DirAtIndex(d).path;
        utDirRead files;
        files.BuildDirectoryList(folder, false);
        // The three patterns collect into one list, which is sorted afterwards, so picture types
        // are mixed by name.
        for (const char* pattern : {"*.jpg", "*.bmp", "*.tif"})
            files.GetFiles(pattern, true, false);
        if (files.NumberOfFiles() == 0)
            continue;
        files.SortFiles(utDirRead::SORT_ALPHA, false);
        const QString name = FolderDisplayName(folder);
        QString prefix;
        // "Textures/1_Woods/oak.jpg" gives the heading "Woods" with an empty path, then "   oak"
        // with its full path. Pictures directly in "Textures" get neither heading nor prefix.
        if (name.compare(QLatin1String("Textures"), Qt::CaseInsensitive) != 0) {
            names << name;
            paths << QString();
            prefix = kTexturePrefix;
        }
        for (unsigned f = 1; f <= files.NumberOfFiles(); ++f) {
            const QString path = files.FileAtIndex(f).path;
            names << prefix + FileDisplayName(path);
            paths << path;
        }
    }
}

void LoadShadingSettings()
{
    GetShadingSettings().Load();
}

void SaveShadingSettings()
{
    GetShadingSettings().Save();
}

void LoadSimulationTextures()
{
    SimulationShadingSettings& s = GetShadingSettings();
    if (!s.texturesListed)
        s.ListTextures(GetInstallFolder() + QStringLiteral("Textures"));
    int index = utGetProfileInt(kShadingSection, QStringLiteral("DefaultMaterialIndex"), s.materialIndex);
    // This catches indexes past the end; negative ones and headings are left to
    // ResolveMaterialIndex, which also handles a list too short to have an entry 2.
    if (index >= s.textureNames.size())
        index = 2;
    s.materialIndex = s.ResolveMaterialIndex(index);
    s.quality = std::clamp(utGetProfileInt(kShadingSection, QStringLiteral("SimulationQuality"), s.quality), 0,
                           SimulationShadingSettings::kMaxQuality);
}

void SetSimulationQuality(int quality)
{
    SimulationShadingSettings& s = GetShadingSettings();
    // The new quality takes effect when a grid is next computed; a model already made keeps its
    // cells.
    s.quality = std::clamp(quality, 0, SimulationShadingSettings::kMaxQuality);
    utWriteProfileInt(kShadingSection, QStringLiteral("SimulationQuality"), s.quality);
}

QString GetMaterialTextureName(int index)
{
    return GetShadingSettings().GetMaterialTextureName(index);
}

QString GetCurrentMaterialTextureName()
{
    const SimulationShadingSettings& s = GetShadingSettings();
    return s.GetMaterialTextureName(s.materialIndex);
}

int FindMaterialTexture(const QString& name)
{
    return GetShadingSettings().FindMaterialTexture(name);
}
