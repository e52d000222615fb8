#pragma once
// How the program names itself: its version, the product name, the new job's title, the resource pack that
// supplies the product name and the pictures, and the registration of the job file type with the desktop.

#include <QImage>
#include <QString>

class KorvaneResourcePack;

// The program version 5.504 (written "%d.%03d %s" with the suffix) and the build version 5.513.
constexpr int kAppVersionMajor = 5;
int GetAppVersionMinor();
int GetBuildVersionMinor();
// The version suffix: one space.
QString GetVersionSuffix();
// The About box's template id (100).
int GetAboutDialogId();
// "5.504  ": the program version with the format's space and the suffix.
QString GetAppVersionText();

// The pack's file name and its folder below the installation folder.
inline constexpr const char* kResourcePackName = "KerfixProRes.rcc";
inline constexpr const char* kResourcePackFolder = "Common";

// Loads the resource pack once, from "Common/KerfixProRes.rcc" of the installation folder: true when it is
// loaded. On success the pack's string 128, when not empty, becomes the product name. When the pack is missing or
// is no valid resource file, the plain message box "Error - Failed to load resource DLL \nKerfixProRes.rcc" is
// shown and the result is false (start-up then ends).
bool LoadResourceLibrary();
// The loaded pack, or null.
const KorvaneResourcePack* GetResourceModule();
// String `id` of the pack's table; empty when the pack is not loaded or has no such string.
QString LoadResourceLibraryString(unsigned id);
// Picture `id` of the pack ("<id>.png" at its root); a null image when there is none.
QImage LoadResourceLibraryBitmap(unsigned id);
// The same for a screen of `scale` device pixels per pixel: with a scale of 2 or more the pack's "<id>@2x.png"
// (its device pixel ratio 2) when it has one, else the plain picture.
QImage LoadResourceLibraryBitmap(unsigned id, int scale);
// Forgets the pack and returns to the built-in product name (tests start again from a fresh program).
void UnloadResourceLibrary();

// The product name: the pack's string 128, else the built-in "Kerfix Pro".
QString GetKorvaneProductName();
// Replaces the product name.
void SetKorvaneProductName(const QString& name);

// String 635 "Novo" of the program's own table: the title of a new job.
QString GetNewDocumentTitle();

// The identifier, description and icon file (below the installation folder) of the job file type.
inline constexpr const char* kDocumentProgId = "Kerfix Pro.Document";
inline constexpr const char* kDocumentTypeName = "Kerfix Pro file";
inline constexpr const char* kDocumentIconFile = "Icons/krf_icon.png";
// Registers ".krf" with the desktop for this user (MIME type, desktop entry running this program with the file,
// default application); runs at every start, a failure stops it silently.
void RegisterDocumentFileType();
