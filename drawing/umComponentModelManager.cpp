#include "drawing/umComponentModelManager.h"

namespace {
umComponentModelManager* s_manager = nullptr;
}

umComponentModelManager::~umComponentModelManager() = default;

void umSetComponentModelManager(umComponentModelManager* manager)
{
    s_manager = manager;
}

umComponentModelManager* umGetComponentModelManager()
{
    return s_manager;
}
