#pragma once
// The archive: the binary form in which every persistent object of the program is written, in the byte
// rules of the framework whose files we read and write.
//
// - Numbers are little-endian; a bool is one byte (written 0 or 1, any non-zero byte reads as true).
// - Texts are UTF-16: 0xFF, the word 0xFFFE, the length in code units (byte below 0xFF; else 0xFF and a
//   word below 0xFFFE; else 0xFF, 0xFFFF and a dword), then the code units. The 8-bit form (the same length
//   prefix without the 0xFF 0xFFFE mark) is accepted on reading.
// - Counts are a word below 0xFFFF, else 0xFFFF and a dword.
// - Objects: null is the word 0; classes and objects share one numbering from 1 in order of first
//   appearance. A new class is 0xFFFF, the schema, the name length and the ASCII name; a class already
//   written is 0x8000|n; an object already written is n; numbers from 0x7FFF on take the word 0x7FFF and a
//   dword (with 0x80000000 set for a class).
//
// Every read checks what it takes against the bytes left and throws fwArchiveException rather than read
// past the end or allocate what the data cannot hold.

#include "platform/fw/fwFile.h"
#include "platform/fw/fwGuid.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class fwObject;
struct fwRuntimeClass;

class fwArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1
    };

    static constexpr size_t kDefaultBufferSize = 4096;
    static constexpr int kMaxObjectDepth = 512;

    // A storing archive given `growTo` above `bufferSize` takes a buffer of `growTo` bytes at its first flush of a
    // full buffer: a stream of megabytes reaches the file in a few large writes (each write to a file on disk costs
    // the system far more than its bytes do), a small one keeps its small buffer. The large buffer an archive
    // leaves is kept for the thread's next (up to 16 MB), so that saving after saving neither pays for fresh
    // memory again nor moves the allocator's idea of what is large. Writes of at least `bufferSize` bytes go to
    // the file directly, as ever, without being copied into the buffer.
    fwArchive(fwFile* file, Mode mode, size_t bufferSize = kDefaultBufferSize, size_t growTo = 0);
    ~fwArchive();
    fwArchive(const fwArchive&) = delete;
    fwArchive& operator=(const fwArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    fwFile* GetFile() const { return m_file; }

    // Writes the buffered bytes to the file (storing); nothing when loading.
    void Flush();
    // Flushes and detaches from the file; the archive can no longer be used.
    void Close();
    // Detaches without flushing (after a failure).
    void Abort();

    // Raw bytes. Read fails with endOfFile when fewer than n bytes are left. Most calls move a few bytes that the
    // buffer holds or has room for, here; the others (and every misuse) take the checked path.
    void Write(const void* buf, size_t n)
    {
        if (n != 0 && m_mode == store && !m_closed && n < m_bufSize - m_bufPos) {
            std::memcpy(m_buffer.get() + m_bufPos, buf, n);
            m_bufPos += n;
            m_offset += n;
            return;
        }
        WriteChecked(buf, n);
    }
    void Read(void* buf, size_t n)
    {
        if (n != 0 && m_mode == load && !m_closed && !m_broken && n <= m_bufFill - m_bufPos) {
            std::memcpy(buf, m_buffer.get() + m_bufPos, n);
            m_bufPos += n;
            m_offset += n;
            return;
        }
        ReadChecked(buf, n);
    }

    // Bytes left to read: buffered plus what the file still holds (UINT64_MAX when the file cannot tell).
    uint64_t BytesLeft() const;
    // Throws endOfFile unless at least n bytes are left.
    void CheckAvailable(uint64_t n) const;
    // True when nothing is left to read.
    bool AtEnd() const;
    // Offset from the start of the archive's data (bytes read or written so far).
    uint64_t Offset() const;

    fwArchive& operator<<(int8_t v) { return WriteRaw(v); }
    fwArchive& operator<<(uint8_t v) { return WriteRaw(v); }
    fwArchive& operator<<(int16_t v) { return WriteRaw(v); }
    fwArchive& operator<<(uint16_t v) { return WriteRaw(v); }
    fwArchive& operator<<(int32_t v) { return WriteRaw(v); }
    fwArchive& operator<<(uint32_t v) { return WriteRaw(v); }
    fwArchive& operator<<(int64_t v) { return WriteRaw(v); }
    fwArchive& operator<<(uint64_t v) { return WriteRaw(v); }
    fwArchive& operator<<(float v) { return WriteRaw(v); }
    fwArchive& operator<<(double v) { return WriteRaw(v); }
    fwArchive& operator<<(bool v) { return WriteRaw(uint8_t(v ? 1 : 0)); }
    fwArchive& operator<<(const QString& text);
    fwArchive& operator<<(const UUID& id);

    fwArchive& operator>>(int8_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(uint8_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(int16_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(uint16_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(int32_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(uint32_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(int64_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(uint64_t& v) { return ReadRaw(v); }
    fwArchive& operator>>(float& v) { return ReadRaw(v); }
    fwArchive& operator>>(double& v) { return ReadRaw(v); }
    fwArchive& operator>>(bool& v)
    {
        v = ReadBool();
        return *this;
    }
    fwArchive& operator>>(QString& text);
    fwArchive& operator>>(UUID& id);

    // Convenience readers for one value.
    int32_t ReadInt32()
    {
        int32_t v = 0;
        ReadRaw(v);
        return v;
    }
    double ReadDouble()
    {
        double v = 0;
        ReadRaw(v);
        return v;
    }
    bool ReadBool()
    {
        uint8_t b = 0;
        ReadRaw(b);
        return b != 0;
    }
    QString ReadString();

    void WriteString(const QString& text) { *this << text; }

    void WriteCount(uint32_t count);
    uint32_t ReadCount();

    // Writes a reference to `obj`: null, a back-reference, or the class and the object's own data.
    void WriteObject(const fwObject* obj);
    // As WriteObject, but the object and every object written within it are forgotten afterwards: written again,
    // they are written whole once more, as distinct objects of equal content would be. For objects that several
    // owners share in memory and each owner reads back as its own.
    void WriteObjectUnshared(const fwObject* obj);
    // Writes `obj` as a new object that only the caller's record holds and that no other record of the archive
    // writes (a contour's spans): it is numbered as WriteObject numbers it, but not entered in the table of
    // objects written, as no reference to it can follow. Null is written as null.
    void WriteOwnedObject(const fwObject* obj);
    // Reads an object reference of class `expected` or a class derived from it. A new object is created by
    // class name and read; the caller takes ownership of new objects (a back-reference returns the object
    // read earlier in this archive). Returns null for a null reference.
    fwObject* ReadObject(const fwRuntimeClass* expected);
    template <class T> T* ReadObjectOf() { return static_cast<T*>(ReadObject(T::ThisClass())); }
    // Whether the last ReadObject made a new object (false for null and for a back-reference, whose object
    // belongs to whoever took it when it was first read).
    bool LastObjectWasNew() const { return m_lastObjectNew; }

private:
    template <class T> fwArchive& WriteRaw(T v)
    {
        Write(&v, sizeof v); // the host is little-endian (checked at compile time in the source)
        return *this;
    }
    template <class T> fwArchive& ReadRaw(T& v)
    {
        Read(&v, sizeof v);
        return *this;
    }
    void WriteChecked(const void* buf, size_t n);
    void ReadChecked(void* buf, size_t n);
    void FillBuffer();
    void RequireLoading() const;
    void RequireStoring() const;
    uint32_t ReadStringLength(bool& wide);
    const fwRuntimeClass* ReadClassTag(uint16_t tag, uint32_t& objIndex, bool& isObjectRef);
    const fwRuntimeClass* LoadedClassAt(uint32_t index) const;
    void WriteIndexTag(uint32_t index, bool isClass);
    void WriteNewObject(const fwObject* obj, bool entered);

    fwFile* m_file;
    Mode m_mode;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufSize = 0;    // bytes of m_buffer
    size_t m_directSize = 0; // writes of this many bytes or more bypass the buffer
    size_t m_growTo = 0;     // storing: the largest the buffer grows to
    size_t m_bufPos = 0;     // next byte to read or write in the buffer
    size_t m_bufFill = 0;    // bytes held in the buffer (loading)
    uint64_t m_offset = 0;
    bool m_closed = false;
    bool m_broken = false; // a read failed: the numbering may name destroyed objects

    // Storing: the number given to each class record and object written so far, in an open-addressing table
    // (a job writes one entry per span: a node-based map spends more on itself than the writing does).
    class PointerNumbers
    {
    public:
        // The number of p, or 0 (numbers start at 1).
        uint32_t Find(const void* p) const
        {
            if (m_slots.empty())
                return 0;
            for (size_t i = Slot(p);; i = (i + 1) & (m_slots.size() - 1)) {
                if (m_slots[i].key == p)
                    return m_slots[i].number;
                if (!m_slots[i].key)
                    return 0;
            }
        }
        PointerNumbers() = default;
        PointerNumbers(const PointerNumbers&) = delete;
        PointerNumbers& operator=(const PointerNumbers&) = delete;
        ~PointerNumbers();
        // p must not be there yet.
        void Insert(const void* p, uint32_t number);
        // Forgets p, if it is there.
        void Erase(const void* p);

        struct Entry
        {
            const void* key;
            uint32_t number;
        };

    private:
        static thread_local std::vector<Entry> s_spare;
        // Objects written one after the other mostly lie one after the other in memory. Each 4 KB page of memory
        // takes a run of 64 slots from a hashed start, one slot for every 64 bytes of the page, its objects' slots
        // following their addresses there: a writer walks the table forwards, objects of one page sharing the
        // table's cache lines, instead of missing the cache at every object (a slot for every 16 bytes gave each of
        // a page's few objects a line of its own). A run overflows into the slots after it only where a page's
        // objects lie less than 64 bytes apart on average.
        size_t Slot(const void* p) const
        {
            const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(p));
            const uint64_t start = ((a >> 12) * 0x9E3779B97F4A7C15ull) >> m_shift;
            return size_t(start + ((a >> 6) & 0x3F)) & (m_slots.size() - 1);
        }
        std::vector<Entry> m_slots; // a power of two, at least 256, at most half full
        size_t m_count = 0;
        int m_shift = 64; // 64 - log2 of the slots
    };
    PointerNumbers m_storeMap;
    // Within WriteObjectUnshared: the objects entered in the map since it began.
    std::vector<const void*>* m_unshared = nullptr;
    // Loading: entry n holds the class or the object numbered n (entry 0 stands for null).
    struct LoadEntry
    {
        const fwRuntimeClass* cls;
        fwObject* obj;
    };
    std::vector<LoadEntry> m_loadMap;
    uint32_t m_storeCount = 1;
    int m_depth = 0;
    bool m_lastObjectNew = false;
};
