// kfxtool archive-dump FILE [--stream PATH]: the top-level objects of an archive, one after another, with
// their class, schema, offset and the fields each class shows. FILE is a raw archive, or with --stream a
// compound file whose stream PATH ("Storage/Stream", any case) holds the archive.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "platform/fw/fwObject.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

// Loads an archive's bytes into memory from a plain file or from a stream inside a compound file,
// then reads objects until the end and describes each as JSON. RunArchiveDump picks ReadRawFile or
// ReadStream, and from there on both sources are handled alike through fwMemFile and fwArchive. An
// exception during reading does not discard the work: the objects listed so far are printed with
// the error and its offsets, and the command then returns a failure.
constexpr uint32_t kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

int RunArchiveDump(const QStringList& args);
const kfxCommand s_archiveDump("archive-dump", "archive-dump FILE [--stream STORAGE/STREAM]", RunArchiveDump);

bool ReadRawFile(const QString& path, std::vector<uint8_t>& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll gives an empty or short array on failure, so error() is what tells a failed read
    // from a file that is simply empty.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    bytes.assign(data.begin(), data.end());
    return true;
}

// Opens the storages named before the last part of streamPath one by one, then reads the stream
// named by the last part. For "A/B/C" it opens A, then B, then the stream C; if B fails, the
// message names "A/B". Empty parts are skipped, so "/A//B" means the same as "A/B".
bool ReadStream(const QString& path, const QString& streamPath, std::vector<uint8_t>& bytes, QString& error)
{
    if (!utSSFile::IsStorageFile(path)) {
        error = QStringLiteral("\"%1\" is not a compound file").arg(path);
        return false;
    }
    utSSFile file;
    if (!file.Open(path, kReadMode)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return false;
    }
    const QStringList parts = streamPath.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        error = QStringLiteral("no stream named");
        return false;
    }
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (!file.OpenStorage(parts[i], kReadMode)) {
            error = QStringLiteral("\"%1\" has no storage \"%2\"").arg(path, parts.mid(0, i + 1).join(u'/'));
            return false;
        }
    }
    utOleStreamFile stream;
    if (!file.OpenStream(parts.back(), stream, kReadMode)) {
        error = QStringLiteral("\"%1\" has no stream \"%2\"").arg(path, parts.join(u'/'));
        return false;
    }
    try {
        uint8_t piece[65536];
        // Reads pieces of up to 64 KiB until a read returns zero bytes. Pieces are appended, so
        // bytes has to be empty on entry, as it is in RunArchiveDump.
        for (;;) {
            const size_t got = stream.Read(piece, sizeof piece);
            if (got == 0)
                break;
            bytes.insert(bytes.end(), piece, piece + got);
        }
    } catch (const std::exception& e) {
        error = QStringLiteral("the stream \"%1\" cannot be read: %2").arg(streamPath, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

int RunArchiveDump(const QStringList& args)
{
    QString path;
    QString streamPath;
    bool haveStream = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--stream")) {
            if (haveStream || i + 1 >= args.size())
                return kfxUsageError(s_archiveDump);
            haveStream = true;
            streamPath = args[++i];
        } else if (path.isEmpty() && !args[i].startsWith(u'-')) {
            path = args[i];
        } else {
            return kfxUsageError(s_archiveDump);
        }
    }
    if (path.isEmpty())
        return kfxUsageError(s_archiveDump);

    std::vector<uint8_t> bytes;
    QString error;
    if (!(haveStream ? ReadStream(path, streamPath, bytes, error) : ReadRawFile(path, bytes, error)))
        return kfxFail(error);

    QJsonArray objects;
    // Declared outside the block below so that the objects outlive the archive; later entries may
    // refer back to earlier objects, so none is freed while reading goes on.
    std::vector<std::unique_ptr<fwObject>> owned;
    QJsonObject out;
    bool failed = false;
    {
        fwMemFile mem(bytes);
        fwArchive ar(&mem, fwArchive::load);
        uint64_t start = 0;
        try {
            while (!ar.AtEnd()) {
                // Taken before the read, so after an exception start is the beginning of the
                // object that failed, while ar.Offset() is where reading stopped. An object that
                // starts at 120 and fails at 134 gives objectOffset 120 and offset 134.
                start = ar.Offset();
                fwObject* obj = ar.ReadObject(fwObject::ThisClass());
                const bool isNew = ar.LastObjectWasNew(); // the tool owns only the new ones
                QJsonObject entry;
                entry.insert(QStringLiteral("offset"), qint64(start));
                if (!obj) {
                    entry.insert(QStringLiteral("class"), QJsonValue::Null);
                } else {
                    // A back reference returns a pointer that owned already holds; taking it again
                    // would delete the object twice.
                    if (isNew)
                        owned.emplace_back(obj);
                    else
                        entry.insert(QStringLiteral("reference"), true);
                    const fwRuntimeClass* cls = obj->GetRuntimeClass();
                    entry.insert(QStringLiteral("class"), QString::fromLatin1(cls->m_name));
                    entry.insert(QStringLiteral("schema"), int(cls->m_schema));
                    QJsonObject fields;
                    obj->Dump(fields);
                    entry.insert(QStringLiteral("fields"), fields);
                }
                // Reached once Dump has finished, so an object whose Dump throws is missing from
                // the list, though owned still frees it if it was new.
                objects.append(entry);
            }
        } catch (const std::exception& e) {
            failed = true;
            out.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
            out.insert(QStringLiteral("offset"), qint64(ar.Offset()));
            out.insert(QStringLiteral("objectOffset"), qint64(start));
        }
        ar.Abort();
    }
    owned.clear();

    out.insert(QStringLiteral("objects"), objects);
    out.insert(QStringLiteral("bytes"), qint64(bytes.size()));
    // The JSON goes out after a failed read as well; failed then decides the exit status.
    kfxPrintJson(QJsonDocument(out));
    if (failed)
        return kfxFail(QStringLiteral("%1 at offset %2")
                           .arg(out.value(QStringLiteral("error")).toString())
                           .arg(out.value(QStringLiteral("offset")).toInteger()));
    return 0;
}

} // namespace
