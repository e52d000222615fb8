#pragma once
// Byte streams under an archive: a file on disk, a memory block, or a stream of a compound file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class fwFile
{
public:
    virtual ~fwFile();
    // Reads up to n bytes; fewer only at the end of the data. Throws fwFileException on a failure.
    virtual size_t Read(void* buf, size_t n) = 0;
    // Writes all n bytes or throws fwFileException.
    virtual void Write(const void* buf, size_t n) = 0;
    // Total length of the data and the current position; a stream that cannot tell answers UINT64_MAX.
    virtual uint64_t GetLength() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual void Flush() {}
};

// A growable memory block; reading starts at the beginning.
class fwMemFile : public fwFile
{
public:
    fwMemFile() = default;
    explicit fwMemFile(std::vector<uint8_t> data) : m_data(std::move(data)) {}
    fwMemFile(const void* data, size_t n);

    size_t Read(void* buf, size_t n) override;
    void Write(const void* buf, size_t n) override;
    uint64_t GetLength() const override { return m_data.size(); }
    uint64_t GetPosition() const override { return m_pos; }

    void SeekToBegin() { m_pos = 0; }
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> TakeData();

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

// A file on disk, opened for reading or created (truncated) for writing.
class fwDiskFile : public fwFile
{
public:
    enum Mode
    {
        modeRead,
        modeCreate
    };
    fwDiskFile() = default;
    ~fwDiskFile() override;
    fwDiskFile(const fwDiskFile&) = delete;
    fwDiskFile& operator=(const fwDiskFile&) = delete;

    bool Open(const std::string& path, Mode mode); // false when the file cannot be opened or created
    void Close();
    bool IsOpen() const { return m_fp != nullptr; }

    size_t Read(void* buf, size_t n) override;
    void Write(const void* buf, size_t n) override;
    uint64_t GetLength() const override;
    uint64_t GetPosition() const override;
    void Flush() override;

private:
    std::FILE* m_fp = nullptr;
    uint64_t m_length = 0;
};
