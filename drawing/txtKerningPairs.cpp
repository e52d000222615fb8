/*
 * Holds a font's kerning pairs and finds the amount for two character codes by binary search. The
 * pairs come from a glyph source, a ready list or an archive, and each way ends in BuildIndex,
 * which must run again whenever m_pairs changes. The index refers to records by position, so the
 * pairs keep their own order and are stored in it.
 */
#include "drawing/txtKerningPairs.h"

#include "drawing/txtGlyphSource.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <new>

FW_IMPLEMENT_SERIAL(txtKerningPairs, fwObject, 1)

txtKerningPairs::txtKerningPairs(const txtGlyphSource& source, double scale) : m_scale(scale)
{
    m_pairs = source.GetKerningPairs();
    m_count = int32_t(m_pairs.size());
    BuildIndex();
}

// The count is read from m_pairs after the move, so m_pairs must be declared before m_count in the
// class.
txtKerningPairs::txtKerningPairs(std::vector<KERNINGPAIR> pairs, double scale)
    : m_pairs(std::move(pairs)), m_count(int32_t(m_pairs.size())), m_scale(scale)
{
    BuildIndex();
}

namespace {

// Codes 65 and 86 give 0x00410056. Both are cut to 16 bits, so callers check the range first.
uint32_t PairKey(int first, int second)
{
    return (uint32_t(uint16_t(first)) << 16) | uint16_t(second);
}

} // namespace

void txtKerningPairs::BuildIndex()
{
    m_index.clear();
    m_index.reserve(m_pairs.size());
    for (size_t i = 0; i < m_pairs.size(); ++i)
        m_index.emplace_back(PairKey(m_pairs[i].wFirst, m_pairs[i].wSecond), uint32_t(i));
    // Equal keys stay in record order, so the first record of a pair is found first.
    std::sort(m_index.begin(), m_index.end());
}

txtKerningPairs::~txtKerningPairs() = default;

const KERNINGPAIR* txtKerningPairs::Find(int first, int second) const
{
    // Without this check 0x10041 would be cut to 0x0041 and find the pairs of 'A'.
    if (first < 0 || first > 0xFFFF || second < 0 || second > 0xFFFF)
        return nullptr;
    const uint32_t key = PairKey(first, second);
    // Index 0 is the lowest possible second part, so the search lands on the first entry with this
    // key.
    const auto it = std::lower_bound(m_index.begin(), m_index.end(), std::make_pair(key, uint32_t(0)));
    if (it == m_index.end() || it->first != key)
        return nullptr;
    return &m_pairs[it->second];
}

double txtKerningPairs::GetKerning(int first, int second) const
{
    const KERNINGPAIR* pair = Find(first, second);
    return pair ? m_scale * pair->iKernAmount : 0.0;
}

// The unscaled amount; 0 can mean either no pair or a pair with amount 0.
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
    // Thrown before any member changes, so a wrong version leaves the table as it was.
    if (version != kVersion)
        throw fwTextException("txtKerningPairs::Serialize - wrong version");
    int32_t count = 0;
    double scale = 1.0;
    ar >> count >> scale;
    m_pairs.clear();
    m_index.clear();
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
    // Set only after all records are read; until BuildIndex runs, Find finds nothing.
    m_count = count;
    BuildIndex();
}
