#pragma once
// The fuzz targets' scratch folders: the files a target writes for every input and the settings file of readers
// that keep settings live in memory (/dev/shm where the system has it, else the temporary folder), so that an
// input costs no disk writes and no syncs. Each name gets a folder of its own, per process, removed when the
// process ends.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <unistd.h>

// The folders made, removed at the process's end.
struct FuzzScratchFolders
{
    ~FuzzScratchFolders()
    {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    }
    QStringList folders;
};

inline QString FuzzScratchFolder(const QString& name)
{
    static FuzzScratchFolders made;
    const QString memory = QStringLiteral("/dev/shm");
    const QDir base(QDir(memory).exists() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath());
    const QString folder = base.filePath(QStringLiteral("%1_%2").arg(name).arg(getpid()));
    if (!made.folders.contains(folder) && QDir().mkpath(folder))
        made.folders.append(folder);
    return folder;
}

// The settings file of the program (QSettings under XDG_CONFIG_HOME) in a scratch folder of its own.
inline void FuzzUseScratchSettings(const QString& name)
{
    setenv("XDG_CONFIG_HOME", FuzzScratchFolder(name + QStringLiteral("_config")).toLocal8Bit().constData(), 1);
}
