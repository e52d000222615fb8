#pragma once
// The job of the commands that drive a drawing form (offset-form, array, paste-along): the program's job
// document without a window, its settings in a temporary folder, the fixture's contours as objects of the
// layer "Camada 1", all selected in fixture order, and a record of the messages (by string number), beeps and
// undo states the form's presses give.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"
#include "util/utSoundSink.h"

#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

class geMatrix3;
class vcCadObject;

class kfxFormJob
{
public:
    // The job's document: what it shows and records is noted.
    class Document : public KorvaneCadDoc
    {
    public:
        explicit Document(KorvaneDocFrame* frame) : KorvaneCadDoc(frame) {}
        void ShowMessage(int id, const QString& text) override;
        QJsonArray shown; // [{"id", "text"}] of the string-table messages
    };

    kfxFormJob(bool inch);
    ~kfxFormJob();
    kfxFormJob(const kfxFormJob&) = delete;
    kfxFormJob& operator=(const kfxFormJob&) = delete;

    // Reads the fixture onto "Camada 1" and selects its objects in order; false (with *error) when it cannot
    // be read.
    bool AddFixture(const QString& path, QString* error);
    Document& Doc() { return *m_doc; }
    // The window the forms are made in: never shown, so that no form is a window of its own.
    QWidget* FormParent() { return &m_formParent; }
    int Beeps() const;
    // The undo states recorded after the first `kept` ones, oldest first: [[kind, textId]].
    QJsonArray UndoAfter(int kept);
    // Every message box shown, [{"id", "text"}]: the string number of the document's messages, 0 for the
    // others (the forms' own checks of what was typed).
    QJsonArray Messages() const;
    // The contours of the objects as fixture text (groups by their member contours).
    static QString FixtureText(const std::vector<vcCadObject*>& objects);
    // [a, b, c, d, e, f] of x' = a x + b y + c, y' = d x + e y + f.
    static QJsonArray MatrixJson(const geMatrix3& m);
    // Every object of every layer, in layer order.
    std::vector<vcCadObject*> AllObjects();

private:
    QTemporaryDir m_settings;
    KorvaneRecordingDocFrame m_frame;
    utRecordingMessageSink m_messageSink;
    utScopedMessageSink m_messagesInstalled;
    utRecordingSoundSink m_sounds;
    utScopedSoundSink m_soundsInstalled;
    KorvaneDocStandInView m_view;
    std::unique_ptr<Document> m_doc;
    QWidget m_formParent;
};

// A progress bar that never shows and reports Cancel from the `cancelAt`-th progress report on (the copy
// forms report once after each copy); 0 never cancels.
class kfxCancelAfter : public utProgressBar
{
public:
    explicit kfxCancelAfter(int cancelAt) : m_cancelAt(cancelAt) {}
    bool SetProgress(int) override { return Report(); }
    bool Step() override { return Report(); }
    bool IsCancelled() override { return m_cancelAt > 0 && m_reports >= m_cancelAt; }
    bool SetText(const QString&, bool) override { return true; }

private:
    bool Report()
    {
        ++m_reports;
        return !IsCancelled();
    }
    int m_cancelAt;
    int m_reports = 0;
};
