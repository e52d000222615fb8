#pragma once
// The containment tests of the parts that scripts reach: a part is used only while its container still holds
// it (pointer comparisons only; the part is not read before it is found).

#include "luabindings/luaBindingSupport.h"

bool luaSpanOfContour(void* contour, const fwObject* span);
bool luaContourOfGroup(void* group, const fwObject* contour);
bool luaContourOfObject(void* cadObject, const fwObject* contour);
bool luaObjectOfLayer(void* layer, const fwObject* object);
bool luaObjectOfList(void* list, const fwObject* object);
// Parts of the open job: the container is the document.
bool luaObjectOfJob(void* document, const fwObject* object);
bool luaLayerOfJob(void* document, const fwObject* layer);
bool luaLayerManagerOfJob(void* document, const fwObject* manager);
bool luaSelectionOfJob(void* document, const fwObject* selection);
bool luaParametersOfJob(void* document, const fwObject* parameters);
// A layer's part of its manager.
bool luaLayerOfManager(void* manager, const fwObject* layer);
