/*
 * Writes the per-user files by which a freedesktop.org desktop knows a file type: a MIME package,
 * a desktop entry, the default-application line and an icon. All names derive from one cleaned
 * identifier, because the files refer to one another by name. The steps run inside a lambda, whose
 * early return ends them but not the function. Each file goes through WriteIfDifferent, whose flag
 * decides afterwards whether a cache tool runs, so a package written before a later step failed
 * still reaches the cache.
 */
#include "util/utRegisterFileType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString DataHome()
{
    const QByteArray v = qgetenv("XDG_DATA_HOME");
    // The XDG base directory rules accept absolute paths only, so a relative value counts as
    // unset.
    if (!v.isEmpty() && v.startsWith('/'))
        return QString::fromLocal8Bit(v);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString ConfigHome()
{
    const QByteArray v = qgetenv("XDG_CONFIG_HOME");
    if (!v.isEmpty() && v.startsWith('/'))
        return QString::fromLocal8Bit(v);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString TypeId(const QString& progId)
{
    QString id;
    for (const QChar c : progId.toLower()) {
        const ushort u = c.unicode();
        // Only ASCII letters and digits pass, since the result goes into file names as well as the
        // MIME name: "Kerfix.Document" becomes "kerfix.document" and "My Type" becomes "my-type".
        const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-';
        id += ok ? c : QChar(u'-');
    }
    // Leading dots are dropped, so ".krf" gives "krf"; an identifier of nothing but dots ends up
    // as "unnamed".
    while (id.startsWith(u'.'))
        id.remove(0, 1);
    return id.isEmpty() ? QStringLiteral("unnamed") : id;
}

QString XmlEscaped(const QString& text)
{
    // Escapes the double quote too, so the result fits both element text and the double-quoted
    // attributes of the MIME package.
    return text.toHtmlEscaped();
}

// A value of a desktop entry or a mimeapps.list line: one line, escapes as the desktop entry format has them.
QString EntryValue(QString text)
{
    // Backslashes come first; later, the ones added for line breaks and tabs would be doubled as
    // well.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\t', QStringLiteral("\\t"));
    return text;
}

// Writes `content` to `path` unless the file already holds it; false on failure. `changed` tells whether it wrote.
bool WriteIfDifferent(const QString& path, const QByteArray& content, bool& changed)
{
    QFile existing(path);
    // A file that is missing or cannot be read fails to open and falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes beside the target and replaces it only in commit, so the early returns
    // below leave the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size())
        return false;
    if (!file.commit())
        return false;
    // Set but never cleared, so the caller has to start with false.
    changed = true;
    return true;
}

QString ProgramPath()
{
    // applicationFilePath needs an application object; without one, the Linux link to the running
    // executable gives the path.
    if (QCoreApplication::instance()) {
        const QString path = QCoreApplication::applicationFilePath();
        if (!path.isEmpty())
            return path;
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Sets `<mime>=<desktop file>` in the [Default Applications] group of mimeapps.list, keeping every other line.
QByteArray WithDefaultApplication(const QByteArray& old, const QString& mime, const QString& desktopFile)
{
    const QByteArray key = mime.toUtf8();
    const QByteArray line = key + '=' + EntryValue(desktopFile).toUtf8() + ';';
    QList<QByteArray> lines = old.split('\n');
    // The final line break yields an empty last element, which the join at the end puts back.
    // Kept, it would add a blank line on each run, and the file would always count as different.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The header's index and the index just past the group, -1 while not found. The group ends at
    // the next line that starts with "[" or, when none follows, at the end of the file.
    int group = -1;
    int groupEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.startsWith('[')) {
            if (group >= 0 && groupEnd < 0)
                groupEnd = i;
            if (t == "[Default Applications]")
                group = i;
        }
    }
    if (group < 0) {
        // Separates the new group from the text before it with one blank line, unless the file is
        // empty or already ends in one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append("[Default Applications]");
        lines.append(line);
    } else {
        if (groupEnd < 0)
            groupEnd = static_cast<int>(lines.size());
        bool replaced = false;
        for (int i = group + 1; i < groupEnd; ++i) {
            const QByteArray t = lines[i].trimmed();
            const int eq = t.indexOf('=');
            if (eq > 0 && t.left(eq).trimmed() == key) {
                // The whole line is replaced, so a list of several applications for this type
                // gives way to this one.
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Steps back over blank lines so that the new line joins the entries and the gap
            // before the next group stays. With the header at 0, an entry at 1, a blank at 2 and
            // the next group at 3, it goes in at 2.
            int at = groupEnd;
            while (at > group + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, line);
        }
    }
    return lines.join('\n') + '\n';
}

void RunQuietly(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    // The cache tools are optional: where one is not installed, nothing runs.
    if (path.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // Blocks the caller for up to ten seconds; a tool that hangs is killed, and the second wait
    // lets it end before the QProcess is destroyed.
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
}
} // namespace

QString utFileTypeMimeName(const QString& progId)
{
    return QStringLiteral("application/x-") + TypeId(progId);
}

QString utDesktopExecLine(const QString& program)
{
    // Inside double quotes the characters ", `, $ and \ take a backslash; then the whole value gets the escapes of
    // a desktop entry string, and a literal % is written %%.
    QString quoted;
    for (const QChar c : program) {
        // The two layers add up: a dollar sign gets one backslash here, which EntryValue doubles,
        // and a backslash in the path ends up as four.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString value = EntryValue(QStringLiteral("\"") + quoted + QStringLiteral("\""));
    // Done before the field code is appended, whose own percent sign must stay single.
    value.replace(u'%', QStringLiteral("%%"));
    return value + QStringLiteral(" %f");
}

void utRegisterFileType(const QString& extension, const QString& progId, const QString& description,
                        const QString& iconPath, bool setCommand)
{
    QString ext = extension;
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty() || progId.isEmpty())
        return;
    const QString id = TypeId(progId);
    const QString mime = utFileTypeMimeName(progId);
    QString iconName = mime;
    // Icon themes look up a MIME type by its name with "-" for "/", here for example
    // "application-x-kerfix.document".
    iconName.replace(u'/', u'-');
    const QString desktopFile = QStringLiteral("kerfix-") + id + QStringLiteral(".desktop");
    const QString data = DataHome();
    const QFileInfo icon(iconPath);
    const QString iconSuffix = icon.suffix().toLower();
    const bool themeIcon = !iconPath.isEmpty() && icon.isFile() &&
                           (iconSuffix == QLatin1String("png") || iconSuffix == QLatin1String("svg") ||
                            iconSuffix == QLatin1String("xpm"));
    bool mimeChanged = false;
    bool desktopChanged = false;

    // The steps in order; the first that fails ends the registration.
    [&] {
        // 1. The type with its description and the files that are of it.
        QByteArray package;
        package += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        package += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
        package += "  <mime-type type=\"" + XmlEscaped(mime).toUtf8() + "\">\n";
        package += "    <comment>" + XmlEscaped(description).toUtf8() + "</comment>\n";
        package += "    <glob pattern=\"*." + XmlEscaped(ext.toLower()).toUtf8() + "\"/>\n";
        if (themeIcon)
            package += "    <icon name=\"" + XmlEscaped(iconName).toUtf8() + "\"/>\n";
        package += "  </mime-type>\n</mime-info>\n";
        if (!WriteIfDifferent(data + QStringLiteral("/mime/packages/kerfix-") + id + QStringLiteral(".xml"), package,
                              mimeChanged))
            return;

        // 2. The command that opens such a file: the running program with the file as its first argument.
        if (setCommand) {
            QByteArray entry;
            entry += "[Desktop Entry]\n";
            entry += "Type=Application\n";
            // Name is a required key of a desktop entry, so an empty description falls back on the
            // identifier.
            entry += "Name=" + EntryValue(description.isEmpty() ? progId : description).toUtf8() + "\n";
            entry += "Exec=" + utDesktopExecLine(ProgramPath()).toUtf8() + "\n";
            if (!iconPath.isEmpty())
                entry += "Icon=" + EntryValue(iconPath).toUtf8() + "\n";
            entry += "MimeType=" + mime.toUtf8() + ";\n";
            // Keeps the entry out of the application menus while it can still open files.
            entry += "NoDisplay=true\n";
            entry += "Terminal=false\n";
            if (!WriteIfDifferent(data + QStringLiteral("/applications/") + desktopFile, entry, desktopChanged))
                return;
        }

        // 3. The program as the application of the type.
        {
            const QString listPath = ConfigHome() + QStringLiteral("/mimeapps.list");
            QByteArray old;
            QFile list(listPath);
            if (list.exists()) {
                // Stops when the list exists but cannot be read; going on with an empty text would
                // overwrite the user's other default applications.
                if (!list.open(QIODevice::ReadOnly))
                    return;
                old = list.readAll();
                list.close();
            }
            bool listChanged = false;
            if (!WriteIfDifferent(listPath, WithDefaultApplication(old, mime, desktopFile), listChanged))
                return;
        }

        // 4. The picture of the type's files.
        if (themeIcon) {
            QFile source(iconPath);
            if (!source.open(QIODevice::ReadOnly))
                return;
            const QString target = data + QStringLiteral("/icons/hicolor/scalable/mimetypes/") + iconName +
                                   QStringLiteral(".") + iconSuffix;
            // Needed only for the call: no cache tool is run for the icon, just as for
            // mimeapps.list.
            bool iconChanged = false;
            if (!WriteIfDifferent(target, source.readAll(), iconChanged))
                return;
        }
    }();

    if (mimeChanged)
        RunQuietly(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    if (desktopChanged)
        RunQuietly(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
}
