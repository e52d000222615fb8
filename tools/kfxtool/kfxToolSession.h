#pragma once
// The job of the developer commands that drive an interactive tool of the 2D view through steps: a stand-in
// document whose layer "Camada 1" holds the contours of a fixture file as objects, a view whose pick distance is
// the one asked for, and the undo states the tool records, in order.

#include "view2d/vcCadViewFrame.h"
#include "view2d/vcStandInDocument.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

class umUndoRedoState;

class kfxRecordingDocument : public vcStandInDocument
{
public:
    bool AddUndoState(umUndoRedoState* state) override;
    // [[kind, text id], ...] of every state recorded since the last call.
    QJsonArray TakeStates();
    // Every text id recorded, in order.
    const QJsonArray& TextIds() const { return m_textIds; }

private:
    QJsonArray m_states;
    QJsonArray m_textIds;
};

// A window that paints nothing: the developer tool has no screen (and no fonts for the markers' labels).
class kfxQuietHost : public vcViewHost
{
public:
    void FrameChanged(const QRect&) override {}
    void RepaintAll() override {}
    void RepaintRect(const QRect&) override {}
};

struct kfxToolSession
{
    // The common options (--inch, --pick D) are taken out of args; the first remaining argument is the fixture.
    // False after printing the error, with `status` set.
    bool Open(QStringList& args, int& status);
    // The contours of every contour object of the drawing, in layer and object order.
    QString Fixture();
    // Sends a move, a press and a release at the point through the current tool (a click), or only the move.
    void Move(const gePoint2& p, unsigned flags = 0);
    void Click(const gePoint2& p, unsigned flags = 0);
    void Press(const gePoint2& p, unsigned flags = 0);
    void Release(const gePoint2& p, unsigned flags = 0);

    kfxRecordingDocument doc;
    kfxQuietHost host;
    vcCadViewFrame view;
    double pick = 0.4;
    bool inch = false;
};

// A step "VERB X Y [WORD...]": the two numbers and the words after them; false (with the error printed and
// `status` set) for a step that does not read so.
bool kfxReadPointStep(const QString& step, int index, gePoint2& p, QStringList& words, int& status);
// The value after an option, checked to be a finite number; false with the error printed.
bool kfxReadNumberOption(const QStringList& args, qsizetype& i, double& value, int& status);
