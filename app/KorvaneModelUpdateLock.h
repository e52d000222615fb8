#pragma once
// A scope that suspends the composite rebuilds of a model manager: rebuilds asked for meanwhile are only noted, and
// the release (or the end of the scope) runs one when any was asked for and the manager was not suspended before.

class KorvaneModelManager;

class KorvaneModelUpdateLock
{
public:
    KorvaneModelUpdateLock(KorvaneModelManager* manager, bool show3dView, bool showProgress);
    ~KorvaneModelUpdateLock();
    KorvaneModelUpdateLock(const KorvaneModelUpdateLock&) = delete;
    KorvaneModelUpdateLock& operator=(const KorvaneModelUpdateLock&) = delete;

    // Ends the suspension this lock made; true when a rebuild ran and succeeded or none was due. False when the
    // lock was released already.
    bool Release();

private:
    KorvaneModelManager* m_manager;
    bool m_show3dView;
    bool m_showProgress;
    bool m_wasSuspended = false;
    bool m_released = false;
};
