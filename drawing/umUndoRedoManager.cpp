/*
 * Moves states between an undo and a redo list, each with its newest state at the front. Undo and
 * Redo pop a state, run it and push it onto the other list. AddState owns what it is given, trims
 * old states and sends batch end markers to EndBatch, which passes the folded composite back
 * through AddState. m_batchDepth counts the open start markers and holds off trimming until it is
 * 0.
 */
#include "drawing/umUndoRedoManager.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/umUndoRedoState.h"

#include <vector>

umUndoRedoManager::umUndoRedoManager() = default;

umUndoRedoManager::~umUndoRedoManager()
{
    ClearAll();
}

bool umUndoRedoManager::AddState(umUndoRedoState* raw)
{
    if (!raw)
        return false;
    std::unique_ptr<umUndoRedoState> state(raw);
    ClearRedo();

    // Trimming waits while a batch is open, as it could drop the start marker; a budget of 0 or
    // less turns it off. With a budget of 5,000,000, a total of 4,900,000 and a new state of
    // 300,000, dropping an oldest state of 150,000 leaves 5,050,000, so the next one goes too.
    if (m_batchDepth == 0 && m_budget > 0) {
        const long long size = state->GetMemorySize();
        long long total = GetTotalMemorySize();
        while (total + size > m_budget && int(m_undo.size()) > m_minimumKept) {
            total -= m_undo.back()->GetMemorySize();
            m_undo.pop_back();
        }
    }

    if (auto* marker = fwDynamicCast<umBatchUndoRedoState>(state.get())) {
        // An end marker is used up by the folding and never enters the undo list.
        if (!marker->IsStart())
            return EndBatch(std::move(state));
        ++m_batchDepth;
    }
    m_undo.push_front(std::move(state));
    return true;
}

bool umUndoRedoManager::EndBatch(std::unique_ptr<umUndoRedoState> endMarker)
{
    const int textId = endMarker->GetTextId();
    endMarker.reset();
    if (m_batchDepth == 0)
        return false;

    std::deque<std::unique_ptr<umUndoRedoState>> gathered; // oldest first
    std::unique_ptr<umUndoRedoState> marker;
    // Stops at the nearest marker, so nested batches fold from the inside out. States recorded as
    // A, B, C are popped as C, B, A, and push_front puts them back in recorded order.
    while (!m_undo.empty()) {
        std::unique_ptr<umUndoRedoState> taken = std::move(m_undo.front());
        m_undo.pop_front();
        if (fwDynamicCast<umBatchUndoRedoState>(taken.get())) {
            marker = std::move(taken);
            break;
        }
        gathered.push_front(std::move(taken));
    }
    if (!marker) {
        m_batchDepth = 0;
        return false;
    }
    const auto* start = static_cast<const umBatchUndoRedoState*>(marker.get());
    if (!start->IsStart() || start->GetTextId() != textId)
        return false; // frames that do not match: the marker and what it enclosed are dropped
    marker.reset();
    --m_batchDepth;
    // An empty batch leaves no entry in the history.
    if (gathered.empty())
        return false;
    std::vector<std::unique_ptr<umUndoRedoState>> states;
    states.reserve(gathered.size());
    for (auto& s : gathered)
        states.push_back(std::move(s));
    // The depth is already lowered, so an outermost composite is weighed against the budget, while
    // a nested one becomes a member of the enclosing batch.
    return AddState(new umCompositeUndoRedoState(textId, std::move(states)));
}

bool umUndoRedoManager::Undo(vcCadDocument* doc)
{
    if (m_undo.empty())
        return false;
    std::unique_ptr<umUndoRedoState> state = std::move(m_undo.front());
    m_undo.pop_front();
    // A failed state may have changed part of the document, so the remaining states may no longer
    // fit it.
    if (!state->Undo(doc)) {
        state.reset();
        ClearAll();
        return false;
    }
    m_redo.push_front(std::move(state));
    return true;
}

bool umUndoRedoManager::Redo(vcCadDocument* doc)
{
    if (m_redo.empty())
        return false;
    std::unique_ptr<umUndoRedoState> state = std::move(m_redo.front());
    m_redo.pop_front();
    if (!state->Redo(doc)) {
        state.reset();
        ClearAll();
        return false;
    }
    m_undo.push_front(std::move(state));
    return true;
}

const QString* umUndoRedoManager::GetUndoName() const
{
    return m_undo.empty() ? nullptr : &m_undo.front()->GetName();
}

const QString* umUndoRedoManager::GetRedoName() const
{
    return m_redo.empty() ? nullptr : &m_redo.front()->GetName();
}

bool umUndoRedoManager::GetLastStateId(UUID& id) const
{
    if (m_undo.empty()) {
        id = UUID{};
        return false;
    }
    id = m_undo.front()->GetId();
    return true;
}

int umUndoRedoManager::GetTotalMemorySize() const
{
    long long total = 0;
    for (const auto& s : m_undo)
        total += s->GetMemorySize();
    for (const auto& s : m_redo)
        total += s->GetMemorySize();
    return total > INT32_MAX ? INT32_MAX : int(total);
}

void umUndoRedoManager::ClearRedo()
{
    m_redo.clear();
}

void umUndoRedoManager::ClearAll()
{
    m_redo.clear();
    while (!m_undo.empty())
        m_undo.pop_front();
    m_batchDepth = 0;
}
