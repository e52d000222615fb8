/*
 * Tells whether an object still belongs to a given container or job, by comparing addresses. The
 * object itself is never dereferenced, so its pointer may be stale, but the container must be
 * alive. Functions for a contour, group, layer, list or manager expect the void pointer to have
 * been made from an fwObject pointer; those ending in OfJob expect one made from a KorvaneCadDoc
 * pointer.
 */
#include "luabindings/luaParts.h"

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utParameterList.h"

namespace {
// Goes back through fwObject because a void pointer must be cast to the type it was made from; a
// direct cast to T would be wrong wherever the base does not sit at the start of T.
template <class T> T* As(void* container)
{
    return static_cast<T*>(static_cast<fwObject*>(container));
}

// The nodes hold Item pointers as void, so each is cast to Item and then to its base before the
// comparison. An empty list has a null head and gives false.
template <class Item> bool InNodes(POSITION pos, const fwObject* object)
{
    for (; pos; pos = pos->next) {
        if (static_cast<const fwObject*>(static_cast<const Item*>(pos->data)) == object)
            return true;
    }
    return false;
}
} // namespace

bool luaSpanOfContour(void* contour, const fwObject* span)
{
    return InNodes<vdSpan>(As<vdContour>(contour)->GetHeadPosition(), span);
}

bool luaContourOfGroup(void* group, const fwObject* contour)
{
    return InNodes<vdContour>(As<vdContourGroup>(group)->GetHeadPosition(), contour);
}

bool luaContourOfObject(void* cadObject, const fwObject* contour)
{
    const vdContour* own = As<vcCadObject>(cadObject)->GetContour();
    // The null test keeps an object without a contour from matching a null argument.
    return own && static_cast<const fwObject*>(own) == contour;
}

bool luaObjectOfLayer(void* layer, const fwObject* object)
{
    return InNodes<vcCadObject>(As<vcCadLayer>(layer)->GetObjects().GetHeadPosition(), object);
}

bool luaObjectOfList(void* list, const fwObject* object)
{
    return InNodes<vcCadObject>(As<vcCadObjectList>(list)->GetHeadPosition(), object);
}

bool luaObjectOfJob(void* document, const fwObject* object)
{
    vcCadLayerManager* layers = static_cast<KorvaneCadDoc*>(document)->GetLayerManager();
    // GetNext moves pos on, so the loop has no step of its own. Only each layer's direct objects
    // are compared, not objects nested inside them.
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (InNodes<vcCadObject>(layer->GetObjects().GetHeadPosition(), object))
            return true;
    }
    return false;
}

bool luaLayerOfJob(void* document, const fwObject* layer)
{
    return InNodes<vcCadLayer>(static_cast<KorvaneCadDoc*>(document)->GetLayerManager()->GetHeadPosition(), layer);
}

bool luaLayerOfManager(void* manager, const fwObject* layer)
{
    return InNodes<vcCadLayer>(As<vcCadLayerManager>(manager)->GetHeadPosition(), layer);
}

bool luaLayerManagerOfJob(void* document, const fwObject* manager)
{
    // The job has one layer manager, so a single comparison replaces the search.
    return static_cast<const fwObject*>(static_cast<KorvaneCadDoc*>(document)->GetLayerManager()) == manager;
}

bool luaSelectionOfJob(void* document, const fwObject* selection)
{
    return static_cast<const fwObject*>(static_cast<KorvaneCadDoc*>(document)->GetSelection()) == selection;
}

bool luaParametersOfJob(void* document, const fwObject* parameters)
{
    // The list is returned by reference, so a null argument never matches.
    return static_cast<const fwObject*>(&static_cast<KorvaneCadDoc*>(document)->GetParameterList()) == parameters;
}
