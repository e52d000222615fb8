#pragma once
// The "apply again" rule of the forms that build a result from the selection: after a run the form keeps the
// identifier of the job's newest undo state; a second press undoes that state first, but only while it is
// still the newest one (so an undoable action taken in between, even one that leaves the selection alone, is
// never undone in its place), and any change of the selection forgets it. Repeated presses thus replace the
// previous result instead of adding to it.
//
//     fmApplyAgain m_again{history};
//     Press:             m_again.UndoLastRun(); ...the run...; m_again.RunFinished();
//     SelectionChanged:  if (!m_busy) m_again.Forget();

#include "platform/fw/fwGuid.h"

#include <functional>

class fmApplyAgain
{
public:
    // How the rule reaches the job's history: the identifier of the newest undo state (false and the nil
    // identifier when there is none), and Edit Undo as the menu runs it (the selection kept).
    struct History
    {
        std::function<bool(UUID*)> newestState;
        std::function<void()> undo;
    };

    explicit fmApplyAgain(History history);

    // Before a run: when a run is remembered and its state is still the newest, that state is undone. The
    // remembered run is forgotten either way. True when something was undone.
    bool UndoLastRun();
    // After a run: the newest undo state is remembered as the run's (nothing is remembered without one).
    void RunFinished();
    // The selection changed: a later press adds instead of replacing.
    void Forget();
    bool HasLastRun() const;
    const UUID& GetLastRun() const { return m_lastRun; }

private:
    History m_history;
    UUID m_lastRun{};
};
