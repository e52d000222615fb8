#pragma once
// A stream of a compound file as a byte stream under an archive. utSSFile::CreateStream and
// utSSFile::OpenStream put a stream on it; then an fwArchive reads or writes it.
//
// A stream of a file being read reads the file's bytes; a stream of a file being written keeps its bytes in
// the file's tree until utSSFile::Close writes the file, or, in a file written in one pass
// (utSSFile::CreateInOnePass), hands them to the file as they come, until the file goes on to its next child.
// Reading and writing start at the beginning; the length is exact. Read and Write throw fwFileException when the stream
// is not open, has no access for the operation, cannot be read (a damaged file) or no longer exists (its file was
// closed, or the stream was replaced).

#include "platform/fw/fwFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _GsfInput GsfInput;
typedef struct _GsfOutput GsfOutput;

// A stream of a file written in one pass: its gsf child while it takes bytes (null once the file went on to
// another child or was closed), the bytes it took, and whether writing them failed.
struct utSSFileOutput
{
    GsfOutput* output = nullptr; // one reference, held by the file
    uint64_t size = 0;
    bool failed = false;
};

class utOleStreamFile : public fwFile
{
public:
    utOleStreamFile() = default;
    ~utOleStreamFile() override;
    utOleStreamFile(const utOleStreamFile&) = delete;
    utOleStreamFile& operator=(const utOleStreamFile&) = delete;

    bool IsOpen() const { return m_input != nullptr || m_hasData || m_hasOutput; }
    // The name the stream was opened or created with; empty when closed.
    const QString& GetName() const { return m_name; }
    bool CanRead() const { return IsOpen() && m_canRead; }
    bool CanWrite() const { return IsOpen() && m_canWrite; }

    // Releases the stream; what was written stays in the file being written.
    void Close();

    size_t Read(void* buf, size_t n) override;
    void Write(const void* buf, size_t n) override;
    uint64_t GetLength() const override;
    uint64_t GetPosition() const override;

    // Moves to `position` (at most the length); throws fwFileException otherwise or when not open.
    void Seek(uint64_t position);
    void SeekToBegin() { Seek(0); }

    // The largest stream a compound file can hold.
    static constexpr uint64_t kMaxLength = 0xFFFFFFFFu;

private:
    friend class utSSFile;
    // Takes over one reference to `input`.
    void AttachInput(GsfInput* input, const QString& name);
    void AttachData(const std::shared_ptr<std::vector<uint8_t>>& data, bool canRead, bool canWrite,
                    const QString& name);
    std::shared_ptr<std::vector<uint8_t>> LockData(const char* operation) const;
    void AttachOutput(const std::shared_ptr<utSSFileOutput>& output, const QString& name);
    void WriteOutput(const void* buf, size_t n);

    GsfInput* m_input = nullptr;                // a stream of a file being read (one reference)
    uint64_t m_inputLength = 0;                 // its length (m_pos is where it stands)
    std::weak_ptr<std::vector<uint8_t>> m_data; // a stream of a file being written
    bool m_hasData = false;
    std::weak_ptr<utSSFileOutput> m_output; // a stream of a file written in one pass
    bool m_hasOutput = false;
    uint64_t m_pos = 0;
    bool m_canRead = false;
    bool m_canWrite = false;
    QString m_name;
};
