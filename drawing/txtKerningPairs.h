#pragma once
// A font's kerning table: the pairs of character codes whose spacing the font adjusts, with their amounts
// in font units and the scale that turns an amount into drawing units.

#include "platform/fw/fwObject.h"

#include <cstdint>
#include <utility>
#include <vector>

class txtGlyphSource;

// One kerning record, laid out as the system's KERNINGPAIR.
struct KERNINGPAIR
{
    uint16_t wFirst = 0;
    uint16_t wSecond = 0;
    int32_t iKernAmount = 0;
};

class txtKerningPairs : public fwObject
{
    FW_DECLARE_SERIAL(txtKerningPairs)
public:
    static constexpr int32_t kVersion = 1;

    txtKerningPairs() = default;
    // The pairs of the font the source reads, amounts multiplied by scale when asked for.
    txtKerningPairs(const txtGlyphSource& source, double scale);
    // The given pairs (used by writers of font files and by tests).
    txtKerningPairs(std::vector<KERNINGPAIR> pairs, double scale);
    ~txtKerningPairs() override;

    // scale x the amount of the first record of the pair; 0 when there is none.
    double GetKerning(int first, int second) const;
    // The amount of the first record of the pair in font units; 0 when there is none.
    int32_t GetAmount(int first, int second) const;
    int GetCount() const { return m_count; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    const KERNINGPAIR* GetPairs() const { return m_pairs.empty() ? nullptr : m_pairs.data(); }

    void Serialize(fwArchive& ar) override;

private:
    const KERNINGPAIR* Find(int first, int second) const;
    // Sorts the (pair key, record index) table that Find searches.
    void BuildIndex();

    std::vector<KERNINGPAIR> m_pairs;
    std::vector<std::pair<uint32_t, uint32_t>> m_index;
    int32_t m_count = 0;
    double m_scale = 1.0;
};
