#pragma once
// The process-wide shading settings of the toolpath simulation (settings section "Shading"), the list of material
// texture pictures of the installation's "Textures" folder, and the job file's stream "Simulation" that carries
// them with a job. The 3D view and the relief drawable read fill mode, inlay colour, the light flag and the
// current texture through the y3dSimulationSettings these settings install.
//
// User-interface thread only.

#include "util/utColour.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class fwArchive;

// The toolpath colour that stands for "no colour": the toolpath shows the material.
constexpr uint32_t kNoToolpathColour = 0x00020100u;
// The settings section of the shading settings.
inline const char* const kShadingSection = "Shading";

struct SimulationShadingSettings
{
    static constexpr int32_t kStreamVersion = 2;
    static constexpr int kMaxQuality = 2;

    int materialIndex = 2;
    uint32_t inlayColour = 0x0000CCFF;    // RGB(255, 204, 0)
    uint32_t materialColour = 0x0000CCFF; // RGB(255, 204, 0)
    uint32_t toolpathColour = 0x0000CCFF; // RGB(255, 204, 0); kNoToolpathColour = no colour
    int fillMode = 0;                     // 0 material everywhere, 1 cut areas in the inlay colour, 2 toolpath colours
    bool animate = true;
    bool drawTool = true;
    int quality = 0; // 0 one million cells, 1 two million, 2 four million
    bool updateAtEveryRetract = true;
    bool lightFollowsView = false;
    // The texture list: display names and file paths side by side. Entry 0 is string 138 ("Usar Cor Sólida")
    // with an empty path; folder headings have empty paths too. Until the list is built it holds entry 0 alone.
    QStringList textureNames;
    QStringList texturePaths;
    bool texturesListed = false;

    // LoadShadingSettings: the material index (repaired once the list is built), the fill mode from the older
    // "UseInlayColour" then "SimulationFillMode", the three colours, animate and draw tool; every key defaults to
    // the current value.
    void Load();
    // SaveShadingSettings: "DefaultMaterialIndex", "InlayColour", "MaterialColour", "ToolpathColour",
    // "SimulationFillMode" as ints, "AnimateSimulation", "DrawTool" as bools.
    void Save() const;
    // The index of the display name equal to the trimmed name without regard to case; -1 when absent or empty.
    int FindMaterialTexture(const QString& name) const;
    // The stream "Simulation" (version 2). Reading a later version throws "CSimulationForm::Serialize - wrong
    // version"; animate, draw tool and the update flag are read and ignored, the light flag becomes false.
    void Serialize(fwArchive& ar);

    // The path of entry `index`; empty for entry 0, headings and indexes outside the list.
    QString GetMaterialTextureName(int index) const;
    // An index to use for the material: once the list is built, an index that names a heading or no entry (a
    // negative one too) becomes the first entry with a path, or 0 when there is none.
    int ResolveMaterialIndex(int index) const;
    // Makes the texture list from the folder (see BuildSimulationTextureList), entry 0 first.
    void ListTextures(const QString& texturesFolder);
};

// The process-wide settings (entry 0 of the texture list always present).
SimulationShadingSettings& GetShadingSettings();

void LoadShadingSettings();
void SaveShadingSettings();
// Once a run: builds the texture list from "Textures" below the installation folder when it is not built yet, then
// reads "DefaultMaterialIndex" (an index at or beyond the number of entries becomes 2, then repaired) and
// "SimulationQuality" (clamped to 0..2).
void LoadSimulationTextures();
// Stores the quality (clamped) and writes "SimulationQuality".
void SetSimulationQuality(int quality);
// The path of a list entry; empty for entry 0, headings and indexes outside the list.
QString GetMaterialTextureName(int index);
QString GetCurrentMaterialTextureName();
int FindMaterialTexture(const QString& name);

// The entries a "Textures" folder gives after entry 0: the folder with all folders below it, sorted by path
// without regard to case; each folder's "*.jpg", "*.bmp" and "*.tif" files (any letter case) sorted by name. A
// folder's name is the text after its last separator without the leading digits and '_' characters; a folder
// whose name is not "Textures" (any case) and holds such files gets a heading entry (empty path) and its files
// the prefix of three blanks. Each file: prefix + name without folder and extension, and its full path.
void BuildSimulationTextureList(const QString& texturesFolder, QStringList& names, QStringList& paths);
