/*
 * Gives the commands that work on a job their common steps: filling a session's document from a
 * file or from given sizes, selecting its objects, answering message boxes without a user, and
 * turning toolpaths and recorded messages into JSON. Answers parsed from text can be queued in the
 * sink, which falls back on a box's default button when the queue runs dry. The toolpath list
 * comes from the global toolpath manager and not from a session, so it shows whatever that manager
 * holds at the time of the call.
 */
#include "tools/kfxtool/kfxJobRun.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneJobFile.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/KorvaneProgramIdentity.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utUuid.h"

#include <QJsonObject>

// The default is put into the queue instead of being returned, so the base class handles and
// records this message the same way as one with a prepared answer.
int kfxAnsweringSink::Show(const QString& text, unsigned flags, const QString& caption)
{
    if (answers.empty())
        answers.push_back(DefaultButton(flags));
    return utRecordingMessageSink::Show(text, flags, caption);
}

// Rows follow the MB_ type value 0 to 5, columns the default button 0 to 2. MB_YESNO |
// MB_DEFBUTTON2 is 0x104: type 4, and 0x100 >> 8 gives button 1, so IDNO. Rows for boxes with
// fewer than three buttons repeat the last one.
int kfxAnsweringSink::DefaultButton(unsigned flags)
{
    static const int buttons[][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                     {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                     {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    const unsigned type = flags & MB_TYPEMASK;
    const unsigned button = (flags & MB_DEFMASK) >> 8;
    // Keeps both indexes inside the table; a newer box type or a fourth default button gets IDOK.
    if (type > 5 || button > 2)
        return IDOK;
    return buttons[type][button];
}

// Empty parts are skipped, so "6,,7" gives 6 and 7, and an empty text succeeds with no answers.
// Answers are appended to what the vector already holds, and those read before a bad word stay in
// it.
bool kfxParseAnswers(const QString& text, std::vector<int>& answers, QString& error)
{
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int answer = word.trimmed().toInt(&ok);
        if (!ok || answer < IDOK || answer > IDNO) {
            error = QStringLiteral("not a button id 1-7: %1").arg(word);
            return false;
        }
        answers.push_back(answer);
    }
    return true;
}

QJsonValue kfxUuidValue(const UUID& id)
{
    if (utUuidIsNil(&id))
        return QJsonValue::Null;
    return utUuidToString(&id);
}

QJsonValue kfxToolpathParameterText(mcToolpath* toolpath, const char* key)
{
    const utParameter* p = toolpath->GetParameterList().FindParameter(QString::fromLatin1(key), UTP_STRING);
    if (!p)
        return QJsonValue::Null;
    return p->GetStringValue();
}

// Replaces the current selection. The result is true even when nothing could be selected, so it
// does not tell whether the selection is empty.
bool kfxSelectEveryVector(KorvaneCadDoc& doc)
{
    vcSelectionList* selection = doc.GetSelection();
    selection->Clear();
    vcCadLayerManager* layers = doc.GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        vcCadObjectList& objects = layer->GetObjects();
        for (POSITION o = objects.GetHeadPosition(); o;) {
            vcCadObject* object = objects.GetNext(o);
            if (selection->CanSelect(object))
                selection->Add(object, true, true);
        }
    }
    return true;
}

// With a path, `inMM`, `size` and `zOrigin` are ignored and the result is that of the open; the
// other branch always returns true.
bool kfxOpenOrMakeJob(kfxJobSession& session, const QString& jobPath, bool inMM, const double size[3], int zOrigin)
{
    KorvaneCadDoc& doc = session.Doc();
    if (!jobPath.isEmpty())
        return KorvaneOpenDocumentFile(session.Job(), doc, jobPath);
    auto* block = new mcMaterialBlock;
    block->SetBlock(inMM, size[0], size[1], size[2], mcMBXYOrigin(0), gePoint2(0.0, 0.0), mcMBZOrigin(zOrigin));
    KorvaneNewDocumentRequest request(GetNewDocumentTitle(), block);
    doc.OnNewDocument();
    ToolpathPosDataRecord().ReadFromRegistry(QString::fromLatin1(kToolpathPosSection));
    return true;
}

QJsonArray kfxToolpathList(bool withAssociation)
{
    QJsonArray list;
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* toolpath = manager.GetToolpath(i);
        QJsonObject item;
        item[QStringLiteral("name")] = toolpath->GetName();
        item[QStringLiteral("uuid")] = kfxUuidValue(toolpath->GetUUID());
        // Left out, the key is absent altogether; a nil association asked for appears as null.
        if (withAssociation)
            item[QStringLiteral("association")] = kfxUuidValue(toolpath->GetAssociationUUID());
        item[QStringLiteral("type")] = kfxToolpathParameterText(toolpath, "ToolpathType");
        item[QStringLiteral("editingDialog")] = kfxToolpathParameterText(toolpath, "EditingDialog");
        list.append(item);
    }
    return list;
}

QJsonArray kfxMessageList(const utRecordingMessageSink& sink, bool withPlain)
{
    QJsonArray list;
    for (const utRecordingMessageSink::Message& m : sink.messages) {
        QJsonObject item;
        item[QStringLiteral("text")] = m.text;
        item[QStringLiteral("flags")] = int(m.flags);
        if (withPlain)
            item[QStringLiteral("plain")] = m.plain;
        list.append(item);
    }
    return list;
}
