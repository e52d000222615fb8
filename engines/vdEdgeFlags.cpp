/*
 * Allocates, sweeps and frees the flag bytes; the length is set only after a successful
 * allocation, so a loop bounded by it never touches a null array.
 */
#include "engines/vdEdgeFlags.h"

#include <new>

vdEdgeFlags::vdEdgeFlags(int count)
{
    if (count < 0)
        return;
    m_flags = new (std::nothrow) unsigned char[size_t(count) + 1]();
    if (m_flags)
        m_length = count;
}

vdEdgeFlags::~vdEdgeFlags()
{
    Release();
}

void vdEdgeFlags::ClearVisited()
{
    for (int i = 0; i < m_length; ++i)
        m_flags[i] = static_cast<unsigned char>(m_flags[i] & ~kVisited);
}

void vdEdgeFlags::Release()
{
    delete[] m_flags;
    m_flags = nullptr;
    m_length = 0;
}
