#include "drawing/txtKerningPairs.h"

#include "drawing/txtGlyphSource.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <new>

FW_IMPLEMENT_SERIAL(txtKerningPairs, fwObject, 1)

txtKerningPairs::txtKerningPairs(const txtGlyphSource& source, double scale) : m_scale(scale)
{
    m_pairs = source.GetKerningPairs();
    m_count = int32_t(m_pairs.size());
}

txtKerningPairs::txtKerningPairs(std::vector<KERNINGPAIR> pairs, double scale)
    : m_pairs(std::move(pairs)), m_count(int32_t(m_pairs.size())), m_scale(scale)
{
}

txtKerningPairs::~txtKerningPairs() = default;

const KERNINGPAIR* txtKerningPairs::Find(int first, int second) const
{
    for (const KERNINGPAIR& pair : m_pairs) {
        if (pair.wFirst == first && pair.wSecond == second)
            return &pair;
    }
    return nullptr;
}

double txtKerningPairs::GetKerning(int first, int second) const
{
    const KERNINGPAIR* pair = Find(first, second);
    return pair ? m_scale * pair->iKernAmount : 0.0;
}

int32_t txtKerningPairs::GetAmount(int first, int second) const
{
    const KERNINGPAIR* pair = Find(first, second);
    return pair ? pair->iKernAmount : 0;
}

void txtKerningPairs::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_pairs.size()) << m_scale;
        for (const KERNINGPAIR& pair : m_pairs)
            ar << pair.wFirst << pair.wSecond << pair.iKernAmount;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtKerningPairs::Serialize - wrong version");
    int32_t count = 0;
    double scale = 1.0;
    ar >> count >> scale;
    m_pairs.clear();
    m_count = 0;
    m_scale = scale;
    if (count <= 0)
        return;
    // Eight bytes a record: a count the bytes left cannot hold is the allocation that fails.
    if (uint64_t(count) * 8u > ar.BytesLeft())
        throw fwTextException("txtKerningPairs::Serialize - out of memory");
    try {
        m_pairs.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        throw fwTextException("txtKerningPairs::Serialize - out of memory");
    }
    for (KERNINGPAIR& pair : m_pairs)
        ar >> pair.wFirst >> pair.wSecond >> pair.iKernAmount;
    m_count = count;
}
