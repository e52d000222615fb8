/*
 * A nil m_lastRun stands for no remembered run, and either history callback may be unset, which
 * then counts as nothing to undo.
 */
#include "forms/fmApplyAgain.h"

#include "util/utUuid.h"

#include <utility>

fmApplyAgain::fmApplyAgain(History history) : m_history(std::move(history)) {}

bool fmApplyAgain::HasLastRun() const
{
    return !utUuidIsNil(&m_lastRun);
}

bool fmApplyAgain::UndoLastRun()
{
    if (!HasLastRun())
        return false;
    UUID newest{};
    const bool same = m_history.newestState && m_history.newestState(&newest) && newest == m_lastRun;
    // Must follow the comparison above, which still needs m_lastRun.
    Forget();
    if (!same || !m_history.undo)
        return false;
    m_history.undo();
    return true;
}

void fmApplyAgain::RunFinished()
{
    UUID newest{};
    if (m_history.newestState && m_history.newestState(&newest))
        m_lastRun = newest;
    else
        Forget();
}

void fmApplyAgain::Forget()
{
    m_lastRun = UUID{};
}
