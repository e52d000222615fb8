/*
 * Moves recorded objects between layers by id, without snapshots. Both constructors store the
 * target layer; they differ in whether one source layer or a former layer per object is kept. Undo
 * and Redo share Move, which looks the layers up afresh and swaps the direction.
 */
#include "drawing/umVectorLayerMoveState.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"

FW_IMPLEMENT_DYNAMIC(umVectorLayerMoveState, umVectorUndoRedoState)

umVectorLayerMoveState::umVectorLayerMoveState(int textId, const vcCadObjectList* objects, const vcCadLayer* source,
                                               const vcCadLayer* target)
    : umVectorUndoRedoState(textId), m_wholeMove(true)
{
    RecordIds(objects);
    if (source)
        m_sourceLayer = source->GetId();
    if (target)
        m_targetLayer = target->GetId();
}

umVectorLayerMoveState::umVectorLayerMoveState(int textId, const vcCadObjectList* objects, const vcCadLayer* target)
    : umVectorUndoRedoState(textId), m_wholeMove(false)
{
    RecordIds(objects);
    // Runs parallel to m_ids: entry i is the former layer of object i, so both must follow the
    // list's order.
    if (objects)
        for (POSITION pos = objects->GetHeadPosition(); pos;)
            m_formerLayers.push_back(vcCadObjectList::GetNext(pos)->GetLayerId());
    if (target)
        m_targetLayer = target->GetId();
}

umVectorLayerMoveState::~umVectorLayerMoveState() = default;

bool umVectorLayerMoveState::Move(vcCadDocument* doc, bool back)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers)
        return false;
    vcCadLayer* target = layers->GetLayerWithId(m_targetLayer);
    if (!target)
        return false;
    vcCadLayer* other = nullptr;
    if (m_wholeMove) {
        other = layers->GetLayerWithId(m_sourceLayer);
        if (!other)
            return false;
    }
    // Remembers the last former layer so that a run of objects from one layer needs a single
    // lookup: former layers A, A, B cost two lookups, not three.
    const UUID* lastFormer = nullptr;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (!m_wholeMove) {
            if (i >= m_formerLayers.size())
                return false;
            if (!lastFormer || *lastFormer != m_formerLayers[i]) {
                other = layers->GetLayerWithId(m_formerLayers[i]);
                lastFormer = &m_formerLayers[i];
            }
            if (!other)
                return false;
        }
        // Going back, the target layer gives the object up; going forward, the former or source
        // layer does.
        const bool moved = back ? target->MoveObjectTo(m_ids[i], other) : other->MoveObjectTo(m_ids[i], target);
        // Objects moved before a failure stay moved; the false result makes the undo manager drop
        // its history.
        if (!moved)
            return false;
    }
    return true;
}

bool umVectorLayerMoveState::Undo(vcCadDocument* doc)
{
    return Move(doc, true);
}

bool umVectorLayerMoveState::Redo(vcCadDocument* doc)
{
    return Move(doc, false);
}
