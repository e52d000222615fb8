/*
 * Backs the 2D view's document interface with plain members and keeps counts or lists of some
 * calls. Copying clones objects into an owned clipboard; pasting clones them again into the active
 * layer, selects them and records an undo state. UndoStep runs that history and carries the
 * selection across by id.
 */
#include "view2d/vcStandInDocument.h"

#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"

vcStandInDocument::vcStandInDocument()
{
    m_guides.DeleteAllGuides();
    m_tools.CreateStandardTools(this);
    m_layers.EnsureActiveLayer();
}

vcStandInDocument::~vcStandInDocument()
{
    // The snap manager is process-wide and holds a bare pointer to its document, so this one must
    // take itself out; another document set there is left alone.
    if (vcSnapManager::Instance().GetDocument() == this)
        vcSnapManager::Instance().SetDocument(nullptr);
    m_selection.Clear();
}

bool vcStandInDocument::AddUndoState(umUndoRedoState* state)
{
    return m_undo.AddState(state);
}

bool vcStandInDocument::CopySelectedVectors()
{
    if (m_copyFails || m_selection.IsEmpty())
        return false;
    m_clipboard.clear();
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        vcCadObject* copy = vcCadObjectList::GetNext(pos)->Clone();
        if (!copy)
            return false;
        m_clipboard.emplace_back(copy);
    }
    return true;
}

bool vcStandInDocument::CopyObjectToClipboard(vcCadObject* object)
{
    // Cloning comes before clearing, so a failed copy keeps the old clipboard.
    vcCadObject* copy = object && !m_copyFails ? object->Clone() : nullptr;
    if (!copy)
        return false;
    m_clipboard.clear();
    m_clipboard.emplace_back(copy);
    return true;
}

bool vcStandInDocument::GetLastUndoStateId(UUID* id) const
{
    UUID last{};
    const bool found = m_undo.GetLastStateId(last);
    if (id)
        *id = last;
    return found;
}

bool vcStandInDocument::DoEditPaste(int)
{
    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (m_clipboard.empty() || !layer)
        return false;
    m_selection.Clear();
    vcCadObjectList pasted;
    // The objects go into the layer, so this list must not delete them when it goes out of scope.
    pasted.SetOwning(false);
    for (const auto& original : m_clipboard) {
        vcCadObject* obj = original->Clone();
        obj->CreateNewId();
        layer->AddObject(obj, true);
        pasted.AddTail(obj);
        m_selection.Add(obj, true, true);
    }
    m_selection.GroupSelectionFinished();
    m_undo.AddState(new umVectorCreateState(301, &pasted));
    return true;
}

void vcStandInDocument::ShowMessage(int id, const QString&)
{
    m_messages.push_back(id);
}

// Locks nest: two locks need two unlocks, and only the last unlock counts a rebuild. An unlock at
// depth 0 is ignored.
void vcStandInDocument::LockModelUpdates(bool lock)
{
    if (lock) {
        ++m_lockDepth;
    } else if (m_lockDepth > 0 && --m_lockDepth == 0) {
        ++m_rebuilds;
    }
}

bool vcStandInDocument::UndoStep(bool undo)
{
    if ((undo ? m_undo.GetUndoCount() : m_undo.GetRedoCount()) == 0)
        return false;
    // Ids are kept instead of pointers because an undo or redo step can remove objects; ids no
    // longer found are skipped below.
    std::vector<UUID> selected;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;)
        selected.push_back(vcCadObjectList::GetNext(pos)->GetId());
    m_selection.Clear();
    const bool done = undo ? m_undo.Undo(this) : m_undo.Redo(this);
    for (const UUID& id : selected)
        if (vcCadObject* obj = m_layers.FindObjectWithId(id))
            m_selection.Add(obj, true, true);
    m_selection.GroupSelectionFinished();
    if (vcCadTool* tool = m_tools.GetCurrentTool())
        tool->OnUndoRedo(undo);
    return done;
}
