#pragma once
// A job document without a window for the job-* commands: a recording frame (the posted commands), a recording
// message sink (the messages), a stand-in 2D view and the job file object; and the JSON of what a job holds.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneJobFile.h"
#include "util/utMessageSink.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

class kfxJobSession
{
public:
    kfxJobSession();
    ~kfxJobSession();
    kfxJobSession(const kfxJobSession&) = delete;
    kfxJobSession& operator=(const kfxJobSession&) = delete;

    KorvaneCadDoc& Doc() { return *m_doc; }
    KorvaneJobFile& Job() { return *m_job; }

    // [{"name", "objects"}] in layer order.
    QJsonArray Layers() const;
    // Each toolpath of the manager as toolpath-dump prints it.
    static QJsonArray Toolpaths();
    QJsonArray Posted() const;
    // [{"text", "flags", "plain"}].
    QJsonArray Messages() const;
    // null, or {"stringId", "code", "text"} of the last file error.
    QJsonValue Error() const;
    // Everything job-dump prints but "ok".
    QJsonObject Dump() const;

private:
    KorvaneRecordingDocFrame m_frame;
    utRecordingMessageSink m_messages;
    utScopedMessageSink m_sink;
    KorvaneDocStandInView m_view;
    std::unique_ptr<KorvaneCadDoc> m_doc;
    std::unique_ptr<KorvaneJobFile> m_job;
};
