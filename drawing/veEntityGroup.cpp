#include "drawing/veEntityGroup.h"

int veEntityGroup::GetCount() const
{
    return int(m_numericMode ? m_numericIds.size() : m_ids.size());
}

UUID veEntityGroup::GetIdAt(int index) const
{
    if (m_numericMode || index < 0 || index >= int(m_ids.size()))
        return UUID{};
    return m_ids[size_t(index)];
}

bool veEntityGroup::AddId(const UUID& id)
{
    m_numericMode = false;
    m_ids.push_back(id);
    return true;
}
