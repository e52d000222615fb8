#pragma once
// The document's undo and redo history: two lists of states, newest at the head, within a memory budget.
//
// Recording a state empties the redo list and, outside a batch, drops the oldest undo states while the history
// with the new state would exceed the budget and more than the minimum number of states is kept. A batch end
// marker folds every state recorded since its start marker into one composite state. A state that fails to undo
// or redo gives up the whole history.

#include "platform/fw/fwGuid.h"

#include <QString>

#include <deque>
#include <memory>

class vcCadDocument;
class umUndoRedoState;

class umUndoRedoManager
{
public:
    static constexpr int kDefaultBudget = 5000000;
    static constexpr int kMinimumKept = 5;

    umUndoRedoManager();
    ~umUndoRedoManager();
    umUndoRedoManager(const umUndoRedoManager&) = delete;
    umUndoRedoManager& operator=(const umUndoRedoManager&) = delete;

    // Takes ownership; false for a null state. An end marker answers what folding its batch answers.
    bool AddState(umUndoRedoState* state);
    bool Undo(vcCadDocument* doc);
    bool Redo(vcCadDocument* doc);

    // The name of the newest state of each list; null when the list is empty.
    const QString* GetUndoName() const;
    const QString* GetRedoName() const;
    int GetUndoCount() const { return int(m_undo.size()); }
    int GetRedoCount() const { return int(m_redo.size()); }
    // The id of the newest undo state; the nil UUID and false when there is none.
    bool GetLastStateId(UUID& id) const;
    int GetTotalMemorySize() const;
    int GetBatchDepth() const { return m_batchDepth; }

    void ClearRedo();
    void ClearAll();

    // The lists, newest first (for tools that show the history).
    const std::deque<std::unique_ptr<umUndoRedoState>>& UndoStates() const { return m_undo; }
    const std::deque<std::unique_ptr<umUndoRedoState>>& RedoStates() const { return m_redo; }

    int GetBudget() const { return m_budget; }
    void SetBudget(int budget) { m_budget = budget; }

private:
    bool EndBatch(std::unique_ptr<umUndoRedoState> endMarker);

    std::deque<std::unique_ptr<umUndoRedoState>> m_undo;
    std::deque<std::unique_ptr<umUndoRedoState>> m_redo;
    int m_batchDepth = 0;
    int m_budget = kDefaultBudget;
    int m_minimumKept = kMinimumKept;
};
