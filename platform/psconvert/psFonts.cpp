/*
 * Looks in one folder for the files of a fixed table of fonts and reports the share that is
 * missing. The folder is a process-wide setting guarded by a mutex, and an empty one selects the
 * system's folder.
 */
#include "platform/psconvert/psFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <iterator>

namespace {

struct BaseFont
{
    const char* name;     // the PostScript name
    const char* urwFile;  // its stand-in in the URW base-35 set
};

// The thirteen fonts every PostScript interpreter has, in the order the font table lists them.
constexpr BaseFont kBaseFonts[] = {
    {"Courier", "NimbusMonoPS-Regular.t1"},
    {"Courier-Bold", "NimbusMonoPS-Bold.t1"},
    {"Courier-Italic", "NimbusMonoPS-Italic.t1"},
    {"Courier-BoldItalic", "NimbusMonoPS-BoldItalic.t1"},
    {"Helvetica", "NimbusSans-Regular.t1"},
    {"Helvetica-Oblique", "NimbusSans-Italic.t1"},
    {"Helvetica-Bold", "NimbusSans-Bold.t1"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.t1"},
    {"Times-Roman", "NimbusRoman-Regular.t1"},
    {"Times-Bold", "NimbusRoman-Bold.t1"},
    {"Times-Italic", "NimbusRoman-Italic.t1"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic.t1"},
    {"Symbol", "StandardSymbolsPS.t1"},
};

constexpr const char* kSystemFontFolder = "/usr/share/fonts/type1/urw-base35";

QMutex s_folderMutex;
QString s_folder;

} // namespace

QString psFontFolder()
{
    QMutexLocker lock(&s_folderMutex);
    // The string is copied while the lock is held, so a caller's copy is unaffected by a later
    // change.
    return s_folder.isEmpty() ? QString::fromLatin1(kSystemFontFolder) : s_folder;
}

void psSetFontFolder(const QString& folder)
{
    QMutexLocker lock(&s_folderMutex);
    s_folder = folder;
}

double CountMissingPostScriptFonts()
{
    // Read once, so that one count never mixes two folders.
    const QDir folder(psFontFolder());
    int missing = 0;
    for (const BaseFont& font : kBaseFonts)
        if (!QFileInfo(folder.filePath(QString::fromLatin1(font.urwFile))).isFile())
            ++missing;
    // The 100.0 keeps the division in floating point: one missing file of thirteen gives about
    // 7.69, not 7.
    return 100.0 * missing / double(std::size(kBaseFonts));
}
