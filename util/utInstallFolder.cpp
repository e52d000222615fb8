/*
 * Finds the installation folder from a process-wide override or, without one, from the place of
 * the running program.
 */
#include "util/utInstallFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& OverrideFolder()
{
    static QString folder;
    return folder;
}

QString WithSlash(QString folder)
{
    // An empty text stays empty and so lifts the override.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

QString GetInstallFolder()
{
    if (!OverrideFolder().isEmpty())
        return OverrideFolder();
    if (!QCoreApplication::instance())
        return QString();
    // A program in /opt/app/Exec gives "/opt/app/".
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return WithSlash(dir.absolutePath());
}

void utSetInstallFolder(const QString& folder)
{
    OverrideFolder() = WithSlash(folder);
}
