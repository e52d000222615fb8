/*
 * The lock works directly on the manager's m_suspended and m_rebuildPending flags, and a nested
 * lock changes neither, so the rebuild is left to the outermost one.
 */
#include "app/KorvaneModelUpdateLock.h"

#include "app/KorvaneModelManager.h"

KorvaneModelUpdateLock::KorvaneModelUpdateLock(KorvaneModelManager* manager, bool show3dView, bool showProgress)
    : m_manager(manager), m_show3dView(show3dView), m_showProgress(showProgress)
{
    if (!m_manager)
        return;
    m_wasSuspended = m_manager->m_suspended;
    if (!m_wasSuspended) {
        m_manager->m_suspended = true;
        m_manager->m_rebuildPending = false;
    }
}

KorvaneModelUpdateLock::~KorvaneModelUpdateLock()
{
    Release();
}

bool KorvaneModelUpdateLock::Release()
{
    if (m_released || m_wasSuspended || !m_manager)
        return false;
    m_released = true;
    m_manager->m_suspended = false;
    // The request is read and cleared after the suspension is lifted but before the rebuild, since
    // UpdateCompositeModel only notes a request while suspended.
    const bool pending = m_manager->m_rebuildPending;
    m_manager->m_rebuildPending = false;
    if (pending)
        m_manager->UpdateCompositeModel(m_show3dView, m_showProgress);
    return true;
}
