/*
 * Keeps the installed manager in one file-local pointer, null until set; replacing it deletes
 * nothing.
 */
#include "drawing/umComponentModelManager.h"

namespace {
umComponentModelManager* s_manager = nullptr;
}

umComponentTree::~umComponentTree() = default;

umComponentModelManager::~umComponentModelManager() = default;

void umSetComponentModelManager(umComponentModelManager* manager)
{
    s_manager = manager;
}

umComponentModelManager* umGetComponentModelManager()
{
    return s_manager;
}
