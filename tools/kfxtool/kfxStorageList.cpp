// kfxtool storage-list FILE: the storages and streams of a compound file, with the sizes of the streams.

#include "tools/kfxtool/kfxCommands.h"
#include "util/utSSFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Deeper than any file of ours; a damaged directory could chain storages without end.
constexpr int kMaxDepth = 256;

// Lists the storage currently open in file, depth first, so a storage's entry comes before those
// of its children. The open storage is state shared by all levels of the recursion. On false,
// error is set and entries may hold a partial list.
bool ListStorage(utSSFile& file, const QString& prefix, QJsonArray& entries, QString& error)
{
    if (file.GetDepth() > kMaxDepth) {
        error = QStringLiteral("storages nested deeper than %1 levels at \"%2\"").arg(kMaxDepth).arg(prefix);
        return false;
    }
    // A local copy, so opening and closing children inside the loop cannot change the list or the
    // meaning of i.
    const std::vector<utSSFile::Entry> children = file.GetEntries();
    for (size_t i = 0; i < children.size(); ++i) {
        const utSSFile::Entry& child = children[i];
        // At the root the prefix is empty, giving "A"; its child "B" then becomes "A/B".
        const QString path = prefix.isEmpty() ? child.name : prefix + u'/' + child.name;
        if (!child.usable) {
            error = QStringLiteral("the entry \"%1\" is damaged").arg(path);
            return false;
        }
        QJsonObject entry;
        entry.insert(QStringLiteral("path"), path);
        entry.insert(QStringLiteral("type"), child.isStorage ? QStringLiteral("storage") : QStringLiteral("stream"));
        if (!child.isStorage)
            entry.insert(QStringLiteral("size"), qint64(child.size));
        entries.append(entry);
        if (child.isStorage) {
            if (!file.OpenStorageAt(i, STGM_READ | STGM_SHARE_EXCLUSIVE)) {
                error = QStringLiteral("the storage \"%1\" cannot be opened").arg(path);
                return false;
            }
            // The result is kept so that the storage is closed on failure too. Closing must come
            // before the next sibling, because OpenStorageAt takes an index into the storage that
            // is open.
            const bool ok = ListStorage(file, path, entries, error);
            file.CloseStorage();
            if (!ok)
                return false;
        }
    }
    return true;
}

int RunStorageList(const QStringList& args);
const kfxCommand s_storageList("storage-list", "storage-list FILE", RunStorageList);

int RunStorageList(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_storageList);
    const QString& path = args.front();
    if (!utSSFile::IsStorageFile(path))
        return kfxFail(QStringLiteral("\"%1\" is not a compound file").arg(path));
    utSSFile file;
    if (!file.Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(path));

    QJsonArray entries;
    QString error;
    // A failure at any depth discards the entries gathered so far, so no partial listing is
    // printed.
    if (!ListStorage(file, QString(), entries, error))
        return kfxFail(QStringLiteral("\"%1\": %2").arg(path, error));

    QJsonObject out;
    out.insert(QStringLiteral("file"), path);
    out.insert(QStringLiteral("entries"), entries);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
