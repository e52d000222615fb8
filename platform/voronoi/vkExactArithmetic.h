#pragma once
// The exact arithmetic that the kit hands to Boost.Polygon's Voronoi builder.
//
// On polygonised input (chains of short, nearly collinear chords) the builder's fast floating-point circle events
// almost never meet their error bound: for a point site that ends one of the two segments of the event, and for
// three consecutive chords, the result is always recomputed with its big integers and extended-exponent floats. A
// diagram of the sign of a million chords thus spends most of its time in that arithmetic, in millions of
// multiplications of two or three 32-bit words and in frexp/ldexp calls.
//
// vkBigInt and vkExtendedFloat are that same arithmetic, made cheap: the same 32-bit words with the same word
// counts (including the counts that a subtraction leaves with leading zero words), the same conversion to floating
// point, and the same rounding in every floating-point step, so every diagram comes out bit for bit as with the
// builder's own types. Only the work is different: products of up to four words per factor and sums and differences
// of one or two words are formed in 64/128-bit registers, longer products row by row on 64-bit limbs, and
// frexp/ldexp of normal numbers by moving the exponent bits (they fall back to the library for zero, subnormal,
// infinite and overflowing values).
//
// vkCtypeTraits selects them for voronoi_builder<int, vkCtypeTraits>; the rest is the builder's coordinate traits
// for 32-bit input.

#include <boost/polygon/detail/voronoi_ctypes.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vkExactDetail {

inline uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double FromBits(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

constexpr uint64_t kExponentMask = 0x7FFULL << 52;

// std::frexp.
inline double Frexp(double v, int* exponent)
{
    const uint64_t b = Bits(v);
    const int field = int((b >> 52) & 0x7FF);
    if (field == 0 || field == 0x7FF)
        return std::frexp(v, exponent);
    *exponent = field - 1022;
    return FromBits((b & ~kExponentMask) | (uint64_t(1022) << 52));
}

// std::ldexp.
inline double Ldexp(double v, int exponent)
{
    const uint64_t b = Bits(v);
    const int64_t field = int64_t((b >> 52) & 0x7FF);
    if (field == 0 || field == 0x7FF)
        return std::ldexp(v, exponent);
    const int64_t result = field + int64_t(exponent);
    if (result < 1 || result > 0x7FE)
        return std::ldexp(v, exponent);
    return FromBits((b & ~kExponentMask) | (uint64_t(result) << 52));
}

// The number of conversions of big integers to floating point in this thread: only the builder's exact circle
// formulas convert them, so a change across one evaluation tells that the event took the exact path.
inline uint64_t& ExactConversions()
{
    static thread_local uint64_t count = 0;
    return count;
}

} // namespace vkExactDetail

// A signed integer of up to N 32-bit words, least significant first; count is the number of words in use, negative
// for a negative value. The operations and their word counts are those of boost::polygon::detail::extended_int<N>.
template <std::size_t N> class vkBigInt
{
    // Products read and write the words as 64-bit limbs, least significant first.
    static_assert(std::endian::native == std::endian::little && N % 2 == 0);

public:
    vkBigInt() {}

    vkBigInt(int32_t that) { *this = that; }
    vkBigInt(int64_t that) { *this = that; }

    vkBigInt(const vkBigInt& that) { *this = that; }

    vkBigInt& operator=(const vkBigInt& that)
    {
        m_count = that.m_count;
        // Most values are short: their words are copied without a library call.
        switch (that.size()) {
        case 4:
            m_chunks[3] = that.m_chunks[3];
            [[fallthrough]];
        case 3:
            m_chunks[2] = that.m_chunks[2];
            [[fallthrough]];
        case 2:
            m_chunks[1] = that.m_chunks[1];
            [[fallthrough]];
        case 1:
            m_chunks[0] = that.m_chunks[0];
            [[fallthrough]];
        case 0:
            break;
        default:
            std::memcpy(m_chunks, that.m_chunks, that.size() * sizeof(uint32_t));
        }
        return *this;
    }

    vkBigInt& operator=(int32_t that)
    {
        m_chunks[1] = 0; // never read; the short paths' reads of it are then seen as initialised
        if (that > 0) {
            m_chunks[0] = uint32_t(that);
            m_count = 1;
        } else if (that < 0) {
            m_chunks[0] = uint32_t(-that);
            m_count = -1;
        } else {
            m_count = 0;
        }
        return *this;
    }

    vkBigInt& operator=(int64_t that)
    {
        if (that > 0) {
            m_chunks[0] = uint32_t(that);
            m_chunks[1] = uint32_t(that >> 32);
            m_count = m_chunks[1] ? 2 : 1;
        } else if (that < 0) {
            that = -that;
            m_chunks[0] = uint32_t(that);
            m_chunks[1] = uint32_t(that >> 32);
            m_count = m_chunks[1] ? -2 : -1;
        } else {
            m_count = 0;
        }
        return *this;
    }

    bool is_pos() const { return m_count > 0; }
    bool is_neg() const { return m_count < 0; }
    bool is_zero() const { return m_count == 0; }

    bool operator==(const vkBigInt& that) const
    {
        if (m_count != that.m_count)
            return false;
        for (std::size_t i = 0; i < size(); ++i)
            if (m_chunks[i] != that.m_chunks[i])
                return false;
        return true;
    }
    bool operator!=(const vkBigInt& that) const { return !(*this == that); }

    vkBigInt operator-() const
    {
        vkBigInt r = *this;
        r.m_count = -r.m_count;
        return r;
    }

    vkBigInt operator+(const vkBigInt& that) const
    {
        vkBigInt r;
        r.Add(*this, that);
        return r;
    }
    vkBigInt operator-(const vkBigInt& that) const
    {
        vkBigInt r;
        r.Dif(*this, that);
        return r;
    }
    vkBigInt operator*(const vkBigInt& that) const
    {
        vkBigInt r;
        r.Mul(*this, that);
        return r;
    }
    vkBigInt operator*(int32_t that) const { return *this * vkBigInt(that); }
    vkBigInt operator*(int64_t that) const { return *this * vkBigInt(that); }

    const uint32_t* chunks() const { return m_chunks; }
    int32_t count() const { return m_count; }
    std::size_t size() const { return std::size_t(std::abs(m_count)); }

    // The value as a double mantissa of the top three words (or fewer) and a power of two.
    std::pair<double, int> p() const
    {
        std::pair<double, int> r(0.0, 0);
        const std::size_t sz = size();
        if (!sz)
            return r;
        if (sz == 1) {
            r.first = double(m_chunks[0]);
        } else if (sz == 2) {
            r.first = double(m_chunks[1]) * double(0x100000000LL) + double(m_chunks[0]);
        } else {
            for (std::size_t i = 1; i <= 3; ++i) {
                r.first *= double(0x100000000LL);
                r.first += double(m_chunks[sz - i]);
            }
            r.second = int((sz - 3) << 5);
        }
        if (m_count < 0)
            r.first = -r.first;
        return r;
    }

    double d() const
    {
        const std::pair<double, int> v = p();
        return vkExactDetail::Ldexp(v.first, v.second);
    }

private:
    // Sums and differences of operands of one or two words (most of them) are formed in 64/128-bit registers, with
    // the counts that the word loops give: a sum keeps the longer operand's count and one word more for a carry, a
    // difference of two equally long operands drops the words down to the highest one in which they differ and then
    // the result's top word if it is zero; a difference of a shorter from a longer one keeps the longer one's count
    // less one, one more if the result's top word is not zero (and wraps, as the loops do, where leading zero words
    // make the longer operand the smaller one).
    [[gnu::always_inline]] void Add(const vkBigInt& e1, const vkBigInt& e2)
    {
        if (!e1.m_count) {
            *this = e2;
            return;
        }
        if (!e2.m_count) {
            *this = e1;
            return;
        }
        if ((e1.m_count > 0) ^ (e2.m_count > 0)) {
            if (!ShortDif(e1, e2))
                DifWords(e1.m_chunks, e1.size(), e2.m_chunks, e2.size());
        } else if (!ShortSum(e1, e2)) {
            AddWords(e1.m_chunks, e1.size(), e2.m_chunks, e2.size());
        }
        if (e1.m_count < 0)
            m_count = -m_count;
    }

    [[gnu::always_inline]] void Dif(const vkBigInt& e1, const vkBigInt& e2)
    {
        if (!e1.m_count) {
            *this = e2;
            m_count = -m_count;
            return;
        }
        if (!e2.m_count) {
            *this = e1;
            return;
        }
        if ((e1.m_count > 0) ^ (e2.m_count > 0)) {
            if (!ShortSum(e1, e2))
                AddWords(e1.m_chunks, e1.size(), e2.m_chunks, e2.size());
        } else if (!ShortDif(e1, e2)) {
            DifWords(e1.m_chunks, e1.size(), e2.m_chunks, e2.size());
        }
        if (e1.m_count < 0)
            m_count = -m_count;
    }

    // Words 2k and 2k + 1 of a value of at most four words as one 64-bit limb (zero past the value's words).
    static uint64_t Limb(const vkBigInt& e, std::size_t k)
    {
        const std::size_t sz = e.size();
        const uint64_t lo = 2 * k < sz ? e.m_chunks[2 * k] : 0;
        const uint64_t hi = 2 * k + 1 < sz ? e.m_chunks[2 * k + 1] : 0;
        return hi << 32 | lo;
    }

    // The magnitude of one or two words.
    static uint64_t Short(const vkBigInt& e)
    {
        return e.size() == 2 ? (uint64_t(e.m_chunks[1]) << 32 | e.m_chunks[0]) : e.m_chunks[0];
    }

    // |e1| + |e2| with a positive count, for operands of at most four words.
    bool ShortSum(const vkBigInt& e1, const vkBigInt& e2)
    {
        const std::size_t sz1 = e1.size(), sz2 = e2.size();
        if (sz1 > 2 || sz2 > 2 || N < 4)
            return MediumSum(e1, e2);
        const unsigned __int128 r = (unsigned __int128)Short(e1) + Short(e2);
        const std::size_t sz = sz1 > sz2 ? sz1 : sz2;
        m_chunks[0] = uint32_t(r);
        m_chunks[1] = uint32_t(uint64_t(r) >> 32);
        m_chunks[2] = uint32_t(r >> 64);
        m_count = int32_t(sz + ((r >> (32 * sz)) != 0));
        return true;
    }

    // The magnitude of at most four words.
    static unsigned __int128 Medium(const vkBigInt& e) { return (unsigned __int128)Limb(e, 1) << 64 | Limb(e, 0); }

    void StoreMedium(unsigned __int128 r)
    {
        const uint64_t lo = uint64_t(r), hi = uint64_t(r >> 64);
        m_chunks[0] = uint32_t(lo);
        m_chunks[1] = uint32_t(lo >> 32);
        m_chunks[2] = uint32_t(hi);
        m_chunks[3] = uint32_t(hi >> 32);
    }

    // The sum of operands of three or four words (at most) in 128-bit registers: the longer operand's count, one
    // more for a carry out of its top word.
    bool MediumSum(const vkBigInt& e1, const vkBigInt& e2)
    {
        const std::size_t sz1 = e1.size(), sz2 = e2.size();
        if (sz1 > 4 || sz2 > 4 || N < 8)
            return LongSum(e1.m_chunks, sz1, e2.m_chunks, sz2);
        const std::size_t sz = sz1 > sz2 ? sz1 : sz2;
        unsigned __int128 r;
        const bool carry128 = __builtin_add_overflow(Medium(e1), Medium(e2), &r);
        StoreMedium(r);
        if (sz == 4) {
            m_chunks[4] = uint32_t(carry128);
            m_count = int32_t(4 + carry128);
        } else {
            m_count = int32_t(sz + ((r >> (32 * sz)) != 0));
        }
        return true;
    }

    // |e1| - |e2| with the sign in the count, for operands of at most two words.
    bool ShortDif(const vkBigInt& e1, const vkBigInt& e2)
    {
        const std::size_t sz1 = e1.size(), sz2 = e2.size();
        if (sz1 > 2 || sz2 > 2)
            return MediumDif(e1, e2);
        const uint64_t v1 = Short(e1), v2 = Short(e2);
        uint64_t r;
        bool negative = false;
        if (sz1 == sz2) {
            if (v1 == v2) {
                m_count = 0;
                return true;
            }
            negative = v1 < v2;
            r = negative ? v2 - v1 : v1 - v2;
        } else if (sz1 > sz2) {
            r = v1 - v2;
        } else {
            r = v2 - v1;
            negative = true;
        }
        m_chunks[0] = uint32_t(r);
        m_chunks[1] = uint32_t(r >> 32);
        int32_t count;
        if (sz1 == sz2)
            count = (r >> 32) ? 2 : 1;
        else
            count = 1 + ((r >> 32) != 0);
        m_count = negative ? -count : count;
        return true;
    }

    // |e1| - |e2| for operands of at most four words, with the words and counts of DifWords: operands of one
    // length are subtracted over the words up to the highest one in which they differ, the longer one from the
    // shorter one over all of its words (modulo that many words); the count is that number of words, one less
    // where the result's top word among them is zero.
    bool MediumDif(const vkBigInt& e1, const vkBigInt& e2)
    {
        const std::size_t sz1 = e1.size(), sz2 = e2.size();
        if (sz1 > 4 || sz2 > 4)
            return LongDif(e1.m_chunks, sz1, e2.m_chunks, sz2);
        const unsigned __int128 v1 = Medium(e1), v2 = Medium(e2);
        unsigned __int128 r;
        std::size_t words;
        bool negative = false;
        if (sz1 == sz2) {
            const unsigned __int128 differ = v1 ^ v2;
            if (!differ) {
                m_count = 0;
                return true;
            }
            const uint64_t hi = uint64_t(differ >> 64);
            const int top = hi ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(uint64_t(differ));
            words = std::size_t(top / 32) + 1;
            negative = v1 < v2;
            r = negative ? v2 - v1 : v1 - v2;
        } else {
            negative = sz1 < sz2;
            words = negative ? sz2 : sz1;
            r = negative ? v2 - v1 : v1 - v2;
            if (words < 4)
                r &= ((unsigned __int128)1 << (32 * words)) - 1;
        }
        StoreMedium(r);
        const int32_t count = int32_t(words - 1 + ((r >> (32 * (words - 1))) != 0));
        m_count = negative ? -count : count;
        return true;
    }

    static constexpr std::size_t kLongWords = 16;

    // Limb i of the sz words at c, zero past them.
    static uint64_t LimbOrZero(const uint32_t* c, std::size_t sz, std::size_t i)
    {
        return 2 * i < sz ? LoadLimb(c, sz, i) : 0;
    }

    // AddWords on 64-bit limbs, for operands of at most kLongWords words.
    bool LongSum(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        if (sz1 > kLongWords || sz2 > kLongWords || N < 2 * kLongWords)
            return false;
        const std::size_t sz = sz1 > sz2 ? sz1 : sz2;
        const std::size_t limbs = (sz + 1) / 2;
        uint64_t carry = 0;
        for (std::size_t i = 0; i < limbs; ++i) {
            const unsigned __int128 t = (unsigned __int128)LimbOrZero(c1, sz1, i) + LimbOrZero(c2, sz2, i) + carry;
            const uint64_t r = uint64_t(t);
            carry = uint64_t(t >> 64);
            std::memcpy(m_chunks + 2 * i, &r, sizeof r);
        }
        // An odd number of words carries into the top limb's upper word.
        if (!(sz & 1))
            m_chunks[sz] = carry;
        m_count = int32_t(sz + (m_chunks[sz] != 0));
        return true;
    }

    // DifWords on 64-bit limbs, for operands of at most kLongWords words: operands of one length over the words up
    // to the highest one in which they differ, otherwise the shorter from the longer one over all of its words.
    bool LongDif(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        if (sz1 > kLongWords || sz2 > kLongWords || N < 2 * kLongWords)
            return false;
        std::size_t words;
        bool negative;
        if (sz1 == sz2) {
            std::size_t h = sz1;
            do {
                --h;
            } while (h && c1[h] == c2[h]);
            if (c1[h] == c2[h]) {
                m_count = 0;
                return true;
            }
            words = sz1 = sz2 = h + 1;
            negative = c1[h] < c2[h];
        } else {
            negative = sz1 < sz2;
            words = negative ? sz2 : sz1;
        }
        if (negative) {
            std::swap(c1, c2);
            std::swap(sz1, sz2);
        }
        const std::size_t limbs = (words + 1) / 2;
        uint64_t borrow = 0;
        for (std::size_t i = 0; i < limbs; ++i) {
            const unsigned __int128 t = (unsigned __int128)LimbOrZero(c1, sz1, i) - LimbOrZero(c2, sz2, i) - borrow;
            const uint64_t r = uint64_t(t);
            borrow = uint64_t(t >> 64) & 1;
            std::memcpy(m_chunks + 2 * i, &r, sizeof r);
        }
        const int32_t count = int32_t(words - 1 + (m_chunks[words - 1] != 0));
        m_count = negative ? -count : count;
        return true;
    }

    [[gnu::always_inline]] void Mul(const vkBigInt& e1, const vkBigInt& e2)
    {
        if (!e1.m_count || !e2.m_count) {
            m_count = 0;
            return;
        }
        const std::size_t sz1 = e1.size();
        const std::size_t sz2 = e2.size();
        if (sz1 <= 2 && sz2 <= 2 && N >= 4) {
            // One 64 x 64-bit product.
            const uint64_t a = sz1 == 2 ? (uint64_t(e1.m_chunks[1]) << 32 | e1.m_chunks[0]) : e1.m_chunks[0];
            const uint64_t b = sz2 == 2 ? (uint64_t(e2.m_chunks[1]) << 32 | e2.m_chunks[0]) : e2.m_chunks[0];
            const unsigned __int128 r = (unsigned __int128)a * b;
            const uint64_t lo = uint64_t(r);
            const uint64_t hi = uint64_t(r >> 64);
            m_chunks[0] = uint32_t(lo);
            m_chunks[1] = uint32_t(lo >> 32);
            m_chunks[2] = uint32_t(hi);
            m_chunks[3] = uint32_t(hi >> 32);
            // The count from the product's register, not from the words just stored.
            const std::size_t full = sz1 + sz2;
            m_count = int32_t(full - 1 + (uint32_t(r >> (32 * (full - 1))) != 0));
        } else if (sz1 <= 8 && sz2 <= 8 && N >= 16) {
            // Up to four 64-bit limbs per factor, in rows unrolled for the factors' limb counts.
            switch ((sz1 + 1) / 2) {
            case 1:
                MulRows<1>(e1.m_chunks, sz1, e2.m_chunks, sz2);
                break;
            case 2:
                MulRows<2>(e1.m_chunks, sz1, e2.m_chunks, sz2);
                break;
            case 3:
                MulRows<3>(e1.m_chunks, sz1, e2.m_chunks, sz2);
                break;
            default:
                MulRows<4>(e1.m_chunks, sz1, e2.m_chunks, sz2);
                break;
            }
        } else {
            MulWords(e1.m_chunks, sz1, e2.m_chunks, sz2);
        }
        if ((e1.m_count > 0) ^ (e2.m_count > 0))
            m_count = -m_count;
    }

    [[gnu::noinline]] void AddWords(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        if (sz1 < sz2) {
            AddWords(c2, sz2, c1, sz1);
            return;
        }
        m_count = int32_t(sz1);
        uint64_t temp = 0;
        for (std::size_t i = 0; i < sz2; ++i) {
            temp += uint64_t(c1[i]) + uint64_t(c2[i]);
            m_chunks[i] = uint32_t(temp);
            temp >>= 32;
        }
        for (std::size_t i = sz2; i < sz1; ++i) {
            temp += uint64_t(c1[i]);
            m_chunks[i] = uint32_t(temp);
            temp >>= 32;
        }
        if (temp && (m_count != int32_t(N))) {
            m_chunks[m_count] = uint32_t(temp);
            ++m_count;
        }
    }

    // |c1| - |c2| with the sign in the count. The count is trimmed by one word at most, as in extended_int.
    [[gnu::noinline]] void DifWords(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2,
                                    bool rec = false)
    {
        if (sz1 < sz2) {
            DifWords(c2, sz2, c1, sz1, true);
            m_count = -m_count;
            return;
        } else if ((sz1 == sz2) && !rec) {
            do {
                --sz1;
                if (c1[sz1] < c2[sz1]) {
                    ++sz1;
                    DifWords(c2, sz1, c1, sz1, true);
                    m_count = -m_count;
                    return;
                } else if (c1[sz1] > c2[sz1]) {
                    ++sz1;
                    break;
                }
            } while (sz1);
            if (!sz1) {
                m_count = 0;
                return;
            }
            sz2 = sz1;
        }
        m_count = int32_t(sz1 - 1);
        bool flag = false;
        for (std::size_t i = 0; i < sz2; ++i) {
            m_chunks[i] = c1[i] - c2[i] - (flag ? 1 : 0);
            flag = (c1[i] < c2[i]) || ((c1[i] == c2[i]) && flag);
        }
        for (std::size_t i = sz2; i < sz1; ++i) {
            m_chunks[i] = c1[i] - (flag ? 1 : 0);
            flag = !c1[i] && flag;
        }
        if (m_chunks[m_count])
            ++m_count;
    }

    template <std::size_t n1> void MulRows(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        switch ((sz2 + 1) / 2) {
        case 1:
            MulLimbs<n1, 1>(c1, sz1, c2, sz2);
            break;
        case 2:
            MulLimbs<n1, 2>(c1, sz1, c2, sz2);
            break;
        case 3:
            MulLimbs<n1, 3>(c1, sz1, c2, sz2);
            break;
        default:
            MulLimbs<n1, 4>(c1, sz1, c2, sz2);
            break;
        }
    }

    // MulWords for factors of n1 and n2 limbs.
    template <std::size_t n1, std::size_t n2>
    [[gnu::always_inline]] void MulLimbs(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        uint64_t x[n1], y[n2], r[n1 + n2];
        for (std::size_t i = 0; i < n1; ++i)
            x[i] = LoadLimb(c1, sz1, i);
        for (std::size_t j = 0; j < n2; ++j)
            y[j] = LoadLimb(c2, sz2, j);
        for (std::size_t k = 0; k < n1 + n2; ++k)
            r[k] = 0;
        for (std::size_t i = 0; i < n1; ++i) {
            uint64_t carry = 0;
            for (std::size_t j = 0; j < n2; ++j) {
                const unsigned __int128 t = (unsigned __int128)x[i] * y[j] + r[i + j] + carry;
                r[i + j] = uint64_t(t);
                carry = uint64_t(t >> 64);
            }
            r[i + n2] = carry;
        }
        std::memcpy(m_chunks, r, sizeof r);
        const std::size_t full = sz1 + sz2;
        m_count = int32_t(full - 1 + (m_chunks[full - 1] != 0));
    }

    // The product keeps sz1 + sz2 - 1 words, one more when the top word is not zero. It is formed row by row on
    // 64-bit limbs (pairs of words, least significant first, the top one padded with a zero word) with 128-bit
    // partial products.
    [[gnu::noinline]] void MulWords(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        const std::size_t full = sz1 + sz2;
        if (full > N) {
            MulWordsTruncated(c1, sz1, c2, sz2);
            return;
        }
        const std::size_t n1 = (sz1 + 1) / 2, n2 = (sz2 + 1) / 2;
        uint64_t x[N / 2], y[N / 2], r[N / 2 + 1];
        for (std::size_t i = 0; i < n1; ++i)
            x[i] = LoadLimb(c1, sz1, i);
        for (std::size_t j = 0; j < n2; ++j)
            y[j] = LoadLimb(c2, sz2, j);
        {
            const uint64_t a = x[0];
            uint64_t carry = 0;
            for (std::size_t j = 0; j < n2; ++j) {
                const unsigned __int128 t = (unsigned __int128)a * y[j] + carry;
                r[j] = uint64_t(t);
                carry = uint64_t(t >> 64);
            }
            r[n2] = carry;
        }
        for (std::size_t i = 1; i < n1; ++i) {
            const uint64_t a = x[i];
            uint64_t carry = 0;
            uint64_t* row = r + i;
            for (std::size_t j = 0; j < n2; ++j) {
                const unsigned __int128 t = (unsigned __int128)a * y[j] + row[j] + carry;
                row[j] = uint64_t(t);
                carry = uint64_t(t >> 64);
            }
            row[n2] = carry;
        }
        // N is even, so the limbs that hold the full words fit.
        for (std::size_t i = 0; i < (full + 1) / 2; ++i)
            std::memcpy(m_chunks + 2 * i, &r[i], sizeof(uint64_t));
        m_count = int32_t(full - 1);
        if (m_chunks[full - 1])
            ++m_count;
    }

    // Limb i of the sz words at c.
    static uint64_t LoadLimb(const uint32_t* c, std::size_t sz, std::size_t i)
    {
        if (2 * i + 1 < sz) {
            uint64_t v;
            std::memcpy(&v, c + 2 * i, sizeof v);
            return v;
        }
        return c[2 * i];
    }

    // The column-by-column product of extended_int, for products that do not fit in N words.
    void MulWordsTruncated(const uint32_t* c1, std::size_t sz1, const uint32_t* c2, std::size_t sz2)
    {
        uint64_t cur = 0, nxt, tmp;
        m_count = int32_t(std::min(N, sz1 + sz2 - 1));
        for (std::size_t shift = 0; shift < std::size_t(m_count); ++shift) {
            nxt = 0;
            for (std::size_t first = 0; first <= shift; ++first) {
                if (first >= sz1)
                    break;
                const std::size_t second = shift - first;
                if (second >= sz2)
                    continue;
                tmp = uint64_t(c1[first]) * uint64_t(c2[second]);
                cur += uint32_t(tmp);
                nxt += tmp >> 32;
            }
            m_chunks[shift] = uint32_t(cur);
            cur = nxt + (cur >> 32);
        }
        if (cur && (m_count != int32_t(N))) {
            m_chunks[m_count] = uint32_t(cur);
            ++m_count;
        }
    }

    uint32_t m_chunks[N];
    int32_t m_count;
};

template <std::size_t N> bool is_pos(const vkBigInt<N>& v)
{
    return v.count() > 0;
}
template <std::size_t N> bool is_neg(const vkBigInt<N>& v)
{
    return v.count() < 0;
}
template <std::size_t N> bool is_zero(const vkBigInt<N>& v)
{
    return !v.count();
}

// A double mantissa in [0.5, 1) (or 0) with an int exponent: boost::polygon::detail::extended_exponent_fpt<double>
// with the same steps and roundings.
class vkExtendedFloat
{
public:
    typedef double fpt_type;
    typedef int exp_type;
    static constexpr int kMaxSignificantExpDif = 54;

    explicit vkExtendedFloat(double val) { m_val = vkExactDetail::Frexp(val, &m_exp); }
    vkExtendedFloat(double val, int exp)
    {
        m_val = vkExactDetail::Frexp(val, &m_exp);
        m_exp += exp;
    }

    bool is_pos() const { return m_val > 0; }
    bool is_neg() const { return m_val < 0; }
    bool is_zero() const { return m_val == 0; }

    vkExtendedFloat operator-() const { return vkExtendedFloat(-m_val, m_exp); }

    vkExtendedFloat operator+(const vkExtendedFloat& that) const
    {
        if (m_val == 0.0 || that.m_exp > m_exp + kMaxSignificantExpDif)
            return that;
        if (that.m_val == 0.0 || m_exp > that.m_exp + kMaxSignificantExpDif)
            return *this;
        if (m_exp >= that.m_exp) {
            const int dif = m_exp - that.m_exp;
            const double val = vkExactDetail::Ldexp(m_val, dif) + that.m_val;
            return vkExtendedFloat(val, that.m_exp);
        }
        const int dif = that.m_exp - m_exp;
        const double val = vkExactDetail::Ldexp(that.m_val, dif) + m_val;
        return vkExtendedFloat(val, m_exp);
    }

    vkExtendedFloat operator-(const vkExtendedFloat& that) const
    {
        if (m_val == 0.0 || that.m_exp > m_exp + kMaxSignificantExpDif)
            return vkExtendedFloat(-that.m_val, that.m_exp);
        if (that.m_val == 0.0 || m_exp > that.m_exp + kMaxSignificantExpDif)
            return *this;
        if (m_exp >= that.m_exp) {
            const int dif = m_exp - that.m_exp;
            const double val = vkExactDetail::Ldexp(m_val, dif) - that.m_val;
            return vkExtendedFloat(val, that.m_exp);
        }
        const int dif = that.m_exp - m_exp;
        const double val = vkExactDetail::Ldexp(-that.m_val, dif) + m_val;
        return vkExtendedFloat(val, m_exp);
    }

    vkExtendedFloat operator*(const vkExtendedFloat& that) const
    {
        return vkExtendedFloat(m_val * that.m_val, m_exp + that.m_exp);
    }
    vkExtendedFloat operator/(const vkExtendedFloat& that) const
    {
        return vkExtendedFloat(m_val / that.m_val, m_exp - that.m_exp);
    }
    vkExtendedFloat& operator+=(const vkExtendedFloat& that) { return *this = *this + that; }
    vkExtendedFloat& operator-=(const vkExtendedFloat& that) { return *this = *this - that; }
    vkExtendedFloat& operator*=(const vkExtendedFloat& that) { return *this = *this * that; }
    vkExtendedFloat& operator/=(const vkExtendedFloat& that) { return *this = *this / that; }

    vkExtendedFloat sqrt() const
    {
        double val = m_val;
        int exp = m_exp;
        if (exp & 1) {
            val *= 2.0;
            --exp;
        }
        return vkExtendedFloat(std::sqrt(val), exp >> 1);
    }

    double d() const { return vkExactDetail::Ldexp(m_val, m_exp); }
    double Mantissa() const { return m_val; }
    int Exponent() const { return m_exp; }

private:
    double m_val;
    int m_exp;
};

inline vkExtendedFloat get_sqrt(const vkExtendedFloat& v)
{
    return v.sqrt();
}
inline bool is_pos(const vkExtendedFloat& v)
{
    return v.is_pos();
}
inline bool is_neg(const vkExtendedFloat& v)
{
    return v.is_neg();
}
inline bool is_zero(const vkExtendedFloat& v)
{
    return v.is_zero();
}

struct vkToFpt
{
    template <typename T> double operator()(const T& v) const { return static_cast<double>(v); }
    template <std::size_t N> double operator()(const vkBigInt<N>& v) const
    {
        ++vkExactDetail::ExactConversions();
        return v.d();
    }
    double operator()(const vkExtendedFloat& v) const { return v.d(); }
};

struct vkToEfpt
{
    template <std::size_t N> vkExtendedFloat operator()(const vkBigInt<N>& v) const
    {
        ++vkExactDetail::ExactConversions();
        const std::pair<double, int> p = v.p();
        return vkExtendedFloat(p.first, p.second);
    }
};

struct vkCtypeTraits
{
    typedef int32_t int_type;
    typedef int64_t int_x2_type;
    typedef uint64_t uint_x2_type;
    typedef vkBigInt<64> big_int_type;
    typedef double fpt_type;
    typedef vkExtendedFloat efpt_type;
    typedef boost::polygon::detail::ulp_comparison<double> ulp_cmp_type;
    typedef vkToFpt to_fpt_converter_type;
    typedef vkToEfpt to_efpt_converter_type;
};
