/*
 * Implements the memory and disk byte streams that an archive reads from and writes to. The memory
 * stream has one position for both directions, so bytes just written can be read back only after
 * SeekToBegin. The disk stream wraps a C FILE: Read and Write throw until Open has succeeded, and
 * its length is measured on opening for reading, then raised by writes.
 */
#include "platform/fw/fwFile.h"

#include "platform/fw/fwException.h"

#include <cerrno>
#include <cstring>

fwFile::~fwFile() = default;

fwMemFile::fwMemFile(const void* data, size_t n)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n)
{
}

size_t fwMemFile::Read(void* buf, size_t n)
{
    // m_pos never passes the size, so this cannot wrap. With 10 bytes held and m_pos at 8, a
    // request for 5 returns 2.
    const size_t left = m_data.size() - m_pos;
    const size_t take = n < left ? n : left;
    if (take) {
        std::memcpy(buf, m_data.data() + m_pos, take);
        m_pos += take;
    }
    return take;
}

void fwMemFile::Write(const void* buf, size_t n)
{
    if (!n)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    if (m_pos == m_data.size()) {
        m_data.insert(m_data.end(), p, p + n);
    } else {
        // Overwrites in place, growing only for what runs past the end: 4 bytes at position 8 of
        // 10 make 12.
        if (m_pos + n > m_data.size())
            m_data.resize(m_pos + n);
        std::memcpy(m_data.data() + m_pos, p, n);
    }
    m_pos += n;
}

std::vector<uint8_t> fwMemFile::TakeData()
{
    // The block is empty after the move; a position left above zero would make Read's subtraction
    // wrap.
    m_pos = 0;
    return std::move(m_data);
}

fwDiskFile::~fwDiskFile()
{
    Close();
}

bool fwDiskFile::Open(const std::string& path, Mode mode)
{
    Close();
    m_fp = std::fopen(path.c_str(), mode == modeRead ? "rb" : "wb");
    if (!m_fp)
        return false;
    m_length = 0;
    if (mode == modeRead) {
        if (std::fseek(m_fp, 0, SEEK_END) == 0) {
            const long end = std::ftell(m_fp);
            m_length = end < 0 ? 0 : uint64_t(end);
        }
        std::fseek(m_fp, 0, SEEK_SET);
    }
    return true;
}

void fwDiskFile::Close()
{
    if (m_fp) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
}

size_t fwDiskFile::Read(void* buf, size_t n)
{
    if (!m_fp)
        throw fwFileException("fwDiskFile::Read - file not open");
    const size_t got = std::fread(buf, 1, n, m_fp);
    // A short count alone may just mean the end of the data; only ferror tells a failure apart.
    if (got < n && std::ferror(m_fp))
        throw fwFileException(std::string("fwDiskFile::Read - ") + std::strerror(errno));
    return got;
}

void fwDiskFile::Write(const void* buf, size_t n)
{
    if (!m_fp)
        throw fwFileException("fwDiskFile::Write - file not open");
    if (std::fwrite(buf, 1, n, m_fp) != n)
        throw fwFileException(std::string("fwDiskFile::Write - ") + std::strerror(errno));
    const uint64_t pos = GetPosition();
    if (pos > m_length)
        m_length = pos;
}

uint64_t fwDiskFile::GetLength() const
{
    return m_length;
}

uint64_t fwDiskFile::GetPosition() const
{
    if (!m_fp)
        return 0;
    const long pos = std::ftell(m_fp);
    return pos < 0 ? 0 : uint64_t(pos);
}

void fwDiskFile::Flush()
{
    if (m_fp && std::fflush(m_fp) != 0)
        throw fwFileException(std::string("fwDiskFile::Flush - ") + std::strerror(errno));
}
