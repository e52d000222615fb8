#pragma once
// Fixed-layout runs of archive fields moved in one piece: a record's scalars are gathered into a small byte block
// and written with one archive call, or read with one call and taken apart again. The bytes are exactly those
// the fields would make one by one (the host is little-endian, as archives are).

#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes the fields of a block read in one piece, in order.
class fwPackedReader
{
public:
    explicit fwPackedReader(const uint8_t* bytes) : m_p(bytes) {}
    template <class T> T Take()
    {
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    bool TakeBool() { return Take<uint8_t>() != 0; }
    const uint8_t* Bytes(size_t n)
    {
        const uint8_t* at = m_p;
        m_p += n;
        return at;
    }

private:
    const uint8_t* m_p;
};

// Gathers fields for one write of N bytes; `Size()` tells how many were put.
template <size_t N> class fwPackedWriter
{
public:
    template <class T> void Put(T v)
    {
        std::memcpy(m_bytes + m_size, &v, sizeof v);
        m_size += sizeof v;
    }
    void PutBool(bool v) { Put(uint8_t(v ? 1 : 0)); }
    void PutBytes(const uint8_t* bytes, size_t n)
    {
        std::memcpy(m_bytes + m_size, bytes, n);
        m_size += n;
    }
    const uint8_t* Data() const { return m_bytes; }
    size_t Size() const { return m_size; }

private:
    uint8_t m_bytes[N];
    size_t m_size = 0;
};
