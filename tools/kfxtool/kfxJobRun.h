#pragma once
// What the commands that run something against a job share: messages answered from a queue, the toolpath list,
// archive files written whole, every vector selected, and the "--answers" list.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "platform/fw/fwGuid.h"
#include "util/utMessageSink.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <vector>

class KorvaneCadDoc;
class kfxJobSession;
class mcToolpath;

// Answers every message from the queue, and with its default button once the queue is empty.
class kfxAnsweringSink : public utRecordingMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString& caption) override;
    static int DefaultButton(unsigned flags);
};

// Reads "N,..." of button ids 1 to 7; false (with the error) for anything else.
bool kfxParseAnswers(const QString& text, std::vector<int>& answers, QString& error);

// The text form of an identifier; null for the nil one.
QJsonValue kfxUuidValue(const UUID& id);
// A text parameter of the toolpath; null when it has none.
QJsonValue kfxToolpathParameterText(mcToolpath* toolpath, const char* key);

// The session's job read from `jobPath`, or (an empty path) new as job-new makes it: the block of the size
// (width, height, thickness) with its corner at 0,0, the Z origin, the material setup from "Material". False
// when the job cannot be read.
bool kfxOpenOrMakeJob(kfxJobSession& session, const QString& jobPath, bool inMM, const double size[3], int zOrigin);

// [{"name", "uuid", ("association",) "type", "editingDialog"}] of the toolpath manager, in its order.
QJsonArray kfxToolpathList(bool withAssociation);
// [{"text", "flags", ("plain")}] of the recorded messages.
QJsonArray kfxMessageList(const utRecordingMessageSink& sink, bool withPlain);

// Selects every object of every layer that the selection accepts (silently).
bool kfxSelectEveryVector(KorvaneCadDoc& doc);

// Writes what `fill` stores into the archive to `path`, through a temporary file renamed over it once complete.
template <class Fill> bool kfxWriteArchiveFile(const QString& path, Fill fill, QString& error)
{
    std::vector<uint8_t> bytes;
    try {
        fwMemFile memory;
        {
            fwArchive ar(&memory, fwArchive::store);
            fill(ar);
            ar.Close();
        }
        bytes = memory.TakeData();
    } catch (const fwException& e) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit()) {
        error = QStringLiteral("\"%1\" cannot be written").arg(path);
        return false;
    }
    return true;
}
