/*
 * Gives byte-stream access to one of three sources: a gsf input, a byte vector shared with its
 * file, or a one-pass output. Attaching closes the former source first, and Read, Write and Seek
 * then branch on the source that is set. Only the gsf input is kept alive from here; the other two
 * are weak references, locked anew for each transfer, which fails once their owner has dropped
 * them.
 */
#include "util/utOleStreamFile.h"

#include "platform/fw/fwException.h"

// The gsf headers that do not bring in GIO, whose `signals` members clash with Qt's keyword.
#include <gsf/gsf-input.h>
#include <gsf/gsf-output.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// gsf reads into the caller's buffer; pieces of this size keep its own work bounded.
constexpr size_t kReadPiece = size_t(1) << 20;

[[noreturn]] void Fail(const char* operation, const char* text)
{
    throw fwFileException(std::string("utOleStreamFile::") + operation + " - " + text);
}

} // namespace

utOleStreamFile::~utOleStreamFile()
{
    Close();
}

void utOleStreamFile::AttachInput(GsfInput* input, const QString& name)
{
    Close();
    m_input = input;
    // A negative size becomes 0; cast directly, -1 would turn into an enormous length.
    m_inputLength = uint64_t(std::max<gsf_off_t>(gsf_input_size(input), 0));
    m_canRead = true;
    m_canWrite = false;
    m_pos = 0;
    m_name = name;
}

void utOleStreamFile::AttachData(const std::shared_ptr<std::vector<uint8_t>>& data, bool canRead, bool canWrite,
                                 const QString& name)
{
    Close();
    m_data = data;
    // A separate flag is needed because an expired weak pointer looks like an empty one. The
    // stream thus still counts as open after its data is gone, and access reports the loss.
    m_hasData = true;
    m_canRead = canRead;
    m_canWrite = canWrite;
    m_pos = 0;
    m_name = name;
}

void utOleStreamFile::AttachOutput(const std::shared_ptr<utSSFileOutput>& output, const QString& name)
{
    Close();
    m_output = output;
    // As with m_hasData, the flag outlasts the shared record.
    m_hasOutput = true;
    m_canRead = false;
    m_canWrite = true;
    m_pos = 0;
    m_name = name;
}

void utOleStreamFile::Close()
{
    // Gives back the reference taken over in AttachInput; the null pointer makes a second Close
    // harmless.
    if (m_input) {
        g_object_unref(m_input);
        m_input = nullptr;
    }
    m_data.reset();
    m_hasData = false;
    m_output.reset();
    m_hasOutput = false;
    m_canRead = false;
    m_canWrite = false;
    m_pos = 0;
    m_name.clear();
}

std::shared_ptr<std::vector<uint8_t>> utOleStreamFile::LockData(const char* operation) const
{
    // The returned shared pointer keeps the vector alive until the caller has finished with it,
    // even if the file lets go meanwhile.
    std::shared_ptr<std::vector<uint8_t>> data = m_data.lock();
    if (!data)
        Fail(operation, "the stream no longer exists (its file was closed or the stream replaced)");
    return data;
}

size_t utOleStreamFile::Read(void* buf, size_t n)
{
    if (!IsOpen())
        Fail("Read", "the stream is not open");
    // Comes before the access check, which would also fail here but with a less telling message.
    if (m_hasOutput)
        Fail("Read", "a stream of a file written in one pass cannot be read back");
    if (!m_canRead)
        Fail("Read", "the stream was not opened for reading");
    // Checked after the state, so even an empty read on a closed stream throws.
    if (n == 0)
        return 0;

    if (m_input) {
        // Reads are cut at the end: at position 90 of 100, a request for 30 bytes returns 10, and
        // the next returns 0.
        const uint64_t remaining = m_inputLength > m_pos ? m_inputLength - m_pos : 0;
        const size_t want = size_t(std::min<uint64_t>(remaining, n));
        size_t done = 0;
        while (done < want) {
            const size_t piece = std::min(kReadPiece, want - done);
            if (!gsf_input_read(m_input, piece, static_cast<guint8*>(buf) + done))
                Fail("Read", "the stream cannot be read (the file is damaged)");
            done += piece;
            // Advances with each piece, so that after a failure m_pos counts the pieces that did
            // arrive.
            m_pos += piece;
        }
        return done;
    }

    const std::shared_ptr<std::vector<uint8_t>> data = LockData("Read");
    // Also keeps the subtraction below from wrapping around should the position lie past the end.
    if (m_pos >= data->size())
        return 0;
    const size_t count = size_t(std::min<uint64_t>(data->size() - m_pos, n));
    std::memcpy(buf, data->data() + m_pos, count);
    m_pos += count;
    return count;
}

void utOleStreamFile::Write(const void* buf, size_t n)
{
    if (!IsOpen())
        Fail("Write", "the stream is not open");
    if (!m_canWrite)
        Fail("Write", "the stream was not opened for writing");
    if (n == 0)
        return;
    if (m_hasOutput) {
        WriteOutput(buf, n);
        return;
    }

    const std::shared_ptr<std::vector<uint8_t>> data = LockData("Write");
    // The first test keeps kMaxLength - n from wrapping, and the second avoids a sum that could
    // overflow.
    if (n > kMaxLength || m_pos > kMaxLength - n)
        Fail("Write", "the stream would exceed the largest size a compound file can hold");
    const uint64_t end = m_pos + n;
    const auto* bytes = static_cast<const uint8_t*>(buf);
    try {
        if (m_pos == data->size()) {
            // Appending, as archives write: the bytes go in without zeroing the room first.
            data->insert(data->end(), bytes, bytes + n);
            m_pos = end;
            return;
        }
        // Overwriting may run past the end: with 10 bytes, position 8 and n = 5, the vector grows
        // to 13 and bytes 8 to 12 are written.
        if (end > data->size())
            data->resize(size_t(end));
    } catch (const std::bad_alloc&) {
        // Growth failed before anything was stored, so contents and position are as they were
        // before the call.
        Fail("Write", "out of memory");
    } catch (const std::length_error&) {
        Fail("Write", "out of memory");
    }
    std::memcpy(data->data() + m_pos, buf, n);
    m_pos = end;
}

void utOleStreamFile::WriteOutput(const void* buf, size_t n)
{
    const std::shared_ptr<utSSFileOutput> out = m_output.lock();
    // The record can outlive its gsf child, so both the record and its output pointer are tested.
    if (!out || !out->output)
        Fail("Write", "the stream takes no more bytes (its file went on to another storage or stream, or was closed)");
    if (out->failed)
        Fail("Write", "an earlier write of the stream failed");
    if (n > kMaxLength || out->size > kMaxLength - n)
        Fail("Write", "the stream would exceed the largest size a compound file can hold");
    if (!gsf_output_write(out->output, n, static_cast<const guint8*>(buf))) {
        // Kept in the shared record and not reset here, so later writes are refused instead of
        // continuing after a gap.
        out->failed = true;
        Fail("Write", "the bytes could not be written to the file");
    }
    out->size += n;
    m_pos = out->size;
}

uint64_t utOleStreamFile::GetLength() const
{
    if (m_input)
        return m_inputLength;
    if (m_hasData) {
        const std::shared_ptr<std::vector<uint8_t>> data = m_data.lock();
        // Does not throw when the data is gone, but reports the current position as the length.
        return data ? std::max<uint64_t>(data->size(), m_pos) : m_pos;
    }
    return m_hasOutput ? m_pos : 0;
}

uint64_t utOleStreamFile::GetPosition() const
{
    return m_input || m_hasData || m_hasOutput ? m_pos : 0;
}

void utOleStreamFile::Seek(uint64_t position)
{
    if (!IsOpen())
        Fail("Seek", "the stream is not open");
    // The end itself is allowed, which is how a caller goes on to append.
    if (position > GetLength())
        Fail("Seek", "the position lies beyond the end of the stream");
    if (m_input) {
        // gsf_input_seek returns true on failure.
        if (gsf_input_seek(m_input, gsf_off_t(position), G_SEEK_SET))
            Fail("Seek", "the stream cannot be positioned");
        m_pos = position;
        return;
    }
    if (m_hasOutput) {
        // Only a move to the current position passes, so SeekToBegin works here just until the
        // first byte is written.
        if (position != m_pos)
            Fail("Seek", "a stream of a file written in one pass is written from its start to its end");
        return;
    }
    // Called for its check alone: GetLength accepts positions up to m_pos even when the data no
    // longer exists.
    LockData("Seek");
    m_pos = position;
}
