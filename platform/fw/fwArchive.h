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
#include <unordered_map>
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

    fwArchive(fwFile* file, Mode mode, size_t bufferSize = kDefaultBufferSize);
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

    // Raw bytes. Read fails with endOfFile when fewer than n bytes are left.
    void Write(const void* buf, size_t n);
    void Read(void* buf, size_t n);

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
    fwArchive& operator<<(bool v);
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
    fwArchive& operator>>(bool& v);
    fwArchive& operator>>(QString& text);
    fwArchive& operator>>(UUID& id);

    // Convenience readers for one value.
    int32_t ReadInt32();
    double ReadDouble();
    bool ReadBool();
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
    void FillBuffer();
    void RequireLoading() const;
    void RequireStoring() const;
    uint32_t ReadStringLength(bool& wide);
    const fwRuntimeClass* ReadClassTag(uint16_t tag, uint32_t& objIndex, bool& isObjectRef);
    const fwRuntimeClass* LoadedClassAt(uint32_t index) const;
    void WriteIndexTag(uint32_t index, bool isClass);

    fwFile* m_file;
    Mode m_mode;
    std::vector<uint8_t> m_buffer;
    size_t m_bufPos = 0;  // next byte to read or write in the buffer
    size_t m_bufFill = 0; // bytes held in the buffer (loading)
    uint64_t m_offset = 0;
    bool m_closed = false;
    bool m_broken = false; // a read failed: the numbering may name destroyed objects

    // Storing: the number given to each class record and object written so far.
    std::unordered_map<const void*, uint32_t> m_storeMap;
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
