/*
 * Moves values, texts and object graphs between memory and a file through one buffer, in one
 * direction per archive. Objects and classes share a single numbering: the storing side hands out
 * numbers through a pointer table, and the loading side gets the same ones from the order in which
 * it appends to its load map. Both sides must therefore count at the same moments, or later
 * references name the wrong entry. A failure inside an object marks a loading archive broken, and
 * further reads are refused. Storing code should call Close(), since the destructor swallows write
 * errors.
 */
#include "platform/fw/fwArchive.h"

#include "platform/fw/fwException.h"
#include "platform/fw/fwMadeForLoading.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"
#include "platform/fw/fwText.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

static_assert(std::endian::native == std::endian::little, "archives are written in the host's byte order");

namespace {
// The 16-bit tags share one range: 0 is null, 1..0x7FFE an object number, 0x7FFF announces a
// 32-bit number, 0x8001..0xFFFE is a class number with the top bit set, and 0xFFFF introduces a
// new class. Short numbers stay below 0x7FFF, so a class reference cannot come out as 0xFFFF.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kMaxClassNameLength = 64;
constexpr uint16_t kUnicodeMark = 0xFFFE;

std::string ClassName(const fwRuntimeClass* cls)
{
    return cls ? std::string(cls->m_name) : std::string("(none)");
}

// The class `ReadObject` is creating an object of, while its constructor runs; null otherwise.
thread_local const fwRuntimeClass* t_makingForLoad = nullptr;

// Creates an object of `cls` with the marker set for the constructor's base part to take.
fwObject* CreateForLoading(const fwRuntimeClass* cls)
{
    // The destructor clears the marker even when the constructor throws or no base part takes it,
    // so it cannot leak into the next object made on this thread.
    struct Marker
    {
        explicit Marker(const fwRuntimeClass* c) { t_makingForLoad = c; }
        ~Marker() { t_makingForLoad = nullptr; }
    } marker(cls);
    return cls->CreateObject();
}
} // namespace

bool fwTakeMadeForLoading(const fwRuntimeClass* base)
{
    if (!t_makingForLoad || !t_makingForLoad->IsDerivedFrom(base))
        return false;
    // Cleared on the first take, so other objects built within the same constructor are not
    // mistaken for the one being loaded.
    t_makingForLoad = nullptr;
    return true;
}

namespace {
// The large buffer a storing archive that grew its buffer left, for the thread's next (see the constructor).
struct SpareBuffer
{
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};
thread_local SpareBuffer t_spareBuffer;
constexpr size_t kMaxSpareBuffer = size_t(16) << 20;
} // namespace

// A buffer size below 64 is raised to 64. m_directSize keeps the starting size, so the limit for
// bypassing the buffer does not move when the buffer grows; growTo counts only when storing.
fwArchive::fwArchive(fwFile* file, Mode mode, size_t bufferSize, size_t growTo)
    : m_file(file), m_mode(mode), m_bufSize(bufferSize < 64 ? 64 : bufferSize), m_directSize(m_bufSize),
      m_growTo(mode == store ? growTo : 0)
{
    // Not zeroed: only the bytes written, or read from the file, are ever taken from it.
    m_buffer = std::make_unique_for_overwrite<uint8_t[]>(m_bufSize);
}

fwArchive::~fwArchive()
{
    if (!m_closed && IsStoring()) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report; callers that care call Close() and see the error there.
        }
    }
    SpareBuffer& spare = t_spareBuffer;
    // Only a buffer of the full grown size is kept, and only if it beats the spare already there;
    // above 16 MB it is freed, so an idle thread does not hold on to it.
    if (m_growTo && m_bufSize == m_growTo && m_bufSize > spare.size && m_bufSize <= kMaxSpareBuffer) {
        spare.data = std::move(m_buffer);
        spare.size = m_bufSize;
    }
}

void fwArchive::RequireLoading() const
{
    if (m_closed)
        throw fwArchiveException(fwArchiveException::generic, "archive used after it was closed");
    if (m_broken)
        throw fwArchiveException(fwArchiveException::generic, "archive used after a failed read");
    if (!IsLoading())
        throw fwArchiveException(fwArchiveException::writeOnly, "reading from an archive that is storing");
}

void fwArchive::RequireStoring() const
{
    if (m_closed)
        throw fwArchiveException(fwArchiveException::generic, "archive used after it was closed");
    if (!IsStoring())
        throw fwArchiveException(fwArchiveException::readOnly, "writing to an archive that is loading");
}

void fwArchive::Flush()
{
    if (IsStoring() && m_bufPos > 0 && m_file) {
        const size_t n = m_bufPos;
        // Reset before the write: if Write throws, a later Flush, such as the destructor's, does
        // not send the same bytes again.
        m_bufPos = 0;
        m_file->Write(m_buffer.get(), n);
        // Growth waits until a completely full buffer has gone out, so short archives stay with
        // the small one. The buffer is empty at this point, so nothing has to be copied.
        if (n == m_bufSize && m_bufSize < m_growTo) {
            SpareBuffer& spare = t_spareBuffer;
            if (spare.size == m_growTo) {
                // The spare now holds the small buffer with its own size, which keeps data and
                // size in step.
                std::swap(m_buffer, spare.data);
                std::swap(m_bufSize, spare.size);
            } else {
                m_buffer = std::make_unique_for_overwrite<uint8_t[]>(m_growTo);
                m_bufSize = m_growTo;
            }
        }
    }
}

void fwArchive::Close()
{
    if (m_closed)
        return;
    if (IsStoring()) {
        // If this throws, the archive stays open and the caller sees the error. The buffer has to
        // go out before the file itself is flushed.
        Flush();
        if (m_file)
            m_file->Flush();
    }
    m_closed = true;
}

void fwArchive::Abort()
{
    // Drops what is buffered; being closed also keeps the destructor from flushing.
    m_bufPos = m_bufFill = 0;
    m_closed = true;
}

void fwArchive::WriteChecked(const void* buf, size_t n)
{
    RequireStoring();
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    m_offset += n;
    if (n >= m_directSize) {
        // Earlier bytes are still in the buffer and must reach the file before this block.
        Flush();
        m_file->Write(p, n); // large blocks bypass the buffer
        return;
    }
    // A block may straddle a flush: with 60 of 64 bytes used, a write of 10 puts in 4, flushes,
    // then puts in 6.
    while (n > 0) {
        if (m_bufPos == m_bufSize)
            Flush();
        const size_t space = m_bufSize - m_bufPos;
        const size_t take = n < space ? n : space;
        std::memcpy(m_buffer.get() + m_bufPos, p, take);
        m_bufPos += take;
        p += take;
        n -= take;
    }
}

void fwArchive::FillBuffer()
{
    // Overwrites the buffer, so it may be called only once all its bytes are consumed. A fill of 0
    // tells the caller that the data has ended.
    m_bufPos = 0;
    m_bufFill = m_file ? m_file->Read(m_buffer.get(), m_bufSize) : 0;
}

void fwArchive::ReadChecked(void* buf, size_t n)
{
    RequireLoading();
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        if (m_bufPos == m_bufFill) {
            // `n` is what remains of the request, and the buffer is empty here, so reading
            // straight from the file keeps the order.
            if (n >= m_bufSize && m_file) {
                const size_t got = m_file->Read(p, n); // large blocks bypass the buffer
                m_offset += got;
                if (got < n)
                    throw fwArchiveException(fwArchiveException::endOfFile, "unexpected end of archive data");
                return;
            }
            FillBuffer();
            if (m_bufFill == 0)
                throw fwArchiveException(fwArchiveException::endOfFile, "unexpected end of archive data");
        }
        const size_t avail = m_bufFill - m_bufPos;
        const size_t take = n < avail ? n : avail;
        std::memcpy(p, m_buffer.get() + m_bufPos, take);
        m_bufPos += take;
        m_offset += take;
        p += take;
        n -= take;
    }
}

uint64_t fwArchive::BytesLeft() const
{
    if (!IsLoading() || !m_file)
        return 0;
    const uint64_t length = m_file->GetLength();
    // A file that gives no length reports this value; passing it on lets the size checks through,
    // and a short file then shows up as a failed read.
    if (length == UINT64_MAX)
        return UINT64_MAX;
    const uint64_t pos = m_file->GetPosition();
    const uint64_t inFile = length > pos ? length - pos : 0;
    // The file position is already past the buffered bytes, so the unread ones are added back:
    // length 100, position 64 and 10 of 64 buffered bytes used give 36 + 54 = 90.
    return inFile + (m_bufFill - m_bufPos);
}

void fwArchive::CheckAvailable(uint64_t n) const
{
    if (n > BytesLeft())
        throw fwArchiveException(fwArchiveException::endOfFile,
                                 "archive data ends before the " + std::to_string(n) + " bytes it announces");
}

bool fwArchive::AtEnd() const
{
    if (m_bufPos < m_bufFill)
        return false;
    return BytesLeft() == 0;
}

uint64_t fwArchive::Offset() const
{
    return m_offset;
}

fwArchive& fwArchive::operator<<(const UUID& id)
{
    uint8_t bytes[16];
    fwGuidToBytes(id, bytes);
    Write(bytes, sizeof bytes);
    return *this;
}

fwArchive& fwArchive::operator>>(UUID& id)
{
    uint8_t bytes[16];
    Read(bytes, sizeof bytes);
    id = fwGuidFromBytes(bytes);
    return *this;
}

QString fwArchive::ReadString()
{
    QString s;
    *this >> s;
    return s;
}

fwArchive& fwArchive::operator<<(const QString& text)
{
    // Always the UTF-16 form: the mark, then the length in code units, then the code units.
    const uint32_t length = uint32_t(text.size());
    *this << uint8_t(0xFF) << kUnicodeMark;
    // The length takes the shortest form that fits: 3 is one byte, 300 is 0xFF and a 16-bit word,
    // and from 0xFFFE on a 32-bit value follows two escapes.
    if (length < 0xFF) {
        *this << uint8_t(length);
    } else if (length < 0xFFFE) {
        *this << uint8_t(0xFF) << uint16_t(length);
    } else {
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << length;
    }
    if (length)
        Write(text.utf16(), size_t(length) * 2);
    return *this;
}

uint32_t fwArchive::ReadStringLength(bool& wide)
{
    wide = false;
    uint8_t b = 0;
    *this >> b;
    if (b < 0xFF)
        return b;
    uint16_t w = 0;
    *this >> w;
    // The mark stands where a narrow text would have its 16-bit length. After it the length starts
    // over from the one-byte form, so a wide text of 5 units reads 0xFF, 0xFFFE, 5, while a narrow
    // one of 300 bytes reads 0xFF, 300.
    if (w == kUnicodeMark) {
        wide = true;
        *this >> b;
        if (b < 0xFF)
            return b;
        *this >> w;
    }
    if (w < 0xFFFF)
        return w;
    uint32_t d = 0;
    *this >> d;
    return d;
}

fwArchive& fwArchive::operator>>(QString& text)
{
    bool wide = false;
    const uint32_t length = ReadStringLength(wide);
    // Computed in 64 bits, since doubling a length from 0x80000000 on would wrap in 32. The check
    // comes before the allocation, so a damaged length does not ask for gigabytes when the file's
    // length is known.
    const uint64_t bytes = uint64_t(length) * (wide ? 2 : 1);
    if (bytes > BytesLeft())
        throw fwArchiveException(fwArchiveException::endOfFile,
                                 "text of " + std::to_string(length) + " characters is longer than the data left");
    if (wide) {
        // May stay uninitialized because Read fills all of it or throws, and `text` is assigned
        // only afterwards, so a failed read leaves it as it was.
        QString s(qsizetype(length), Qt::Uninitialized);
        if (length)
            Read(s.data(), size_t(bytes));
        text = std::move(s);
    } else {
        std::string narrow(length, '\0');
        if (length)
            Read(narrow.data(), length);
        text = fwDecodeNarrowText(narrow.data(), qsizetype(narrow.size()));
    }
    return *this;
}

void fwArchive::WriteCount(uint32_t count)
{
    // 0xFFFF is the escape and cannot be a short count: 65534 takes two bytes, 65535 takes six.
    if (count < 0xFFFF) {
        *this << uint16_t(count);
    } else {
        *this << uint16_t(0xFFFF) << count;
    }
}

uint32_t fwArchive::ReadCount()
{
    uint16_t w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    uint32_t d = 0;
    *this >> d;
    return d;
}

void fwArchive::WriteIndexTag(uint32_t index, bool isClass)
{
    // Number 5 is written as 0x0005 for an object and 0x8005 for a class. From 0x7FFF on, the
    // escape is followed by 32 bits whose top bit marks a class.
    if (index < kBigObjectTag) {
        *this << uint16_t(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << uint32_t(isClass ? (kBigClassTag | index) : index);
    }
}

void fwArchive::WriteObject(const fwObject* obj)
{
    RequireStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // Number 0 stands for null, so a zero from Find means the object has not been written yet.
    if (const uint32_t known = m_storeMap.Find(obj)) {
        WriteIndexTag(known, false);
        return;
    }
    WriteNewObject(obj, true);
}

void fwArchive::WriteOwnedObject(const fwObject* obj)
{
    RequireStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // No lookup and no entry in the table: writing the same object again writes it in full, so
    // this suits objects that nothing else in the archive refers to.
    WriteNewObject(obj, false);
}

void fwArchive::WriteNewObject(const fwObject* obj, bool entered)
{
    const fwRuntimeClass* cls = obj->GetRuntimeClass();
    if (!cls->m_create || cls->m_schema == fwNoSchema)
        throw fwArchiveException(fwArchiveException::badClass, "class " + ClassName(cls) + " cannot be archived");
    // The top bit of a 32-bit number is the class flag, so numbers must stay below it.
    if (m_storeCount >= kBigClassTag)
        throw fwArchiveException(fwArchiveException::generic, "too many objects in one archive");
    if (const uint32_t knownClass = m_storeMap.Find(cls)) {
        WriteIndexTag(knownClass, true);
    } else {
        const size_t nameLength = std::strlen(cls->m_name);
        *this << kNewClassTag << cls->m_schema << uint16_t(nameLength);
        Write(cls->m_name, nameLength);
        // The class takes its number before the object does, as on loading: the first object of an
        // archive loads as class 1 and object 2, a second one of that class as object 3.
        m_storeMap.Insert(cls, m_storeCount++);
    }
    if (entered) {
        // Entered before Serialize, so an object that leads back to itself is written as a
        // reference instead of recursing without end.
        m_storeMap.Insert(obj, m_storeCount++);
        if (m_unshared)
            m_unshared->push_back(obj);
    } else {
        // The number is used up although nobody can look it up, because the loading side adds an
        // entry for each new object.
        ++m_storeCount;
    }
    const_cast<fwObject*>(obj)->Serialize(*this);
}

void fwArchive::WriteObjectUnshared(const fwObject* obj)
{
    std::vector<const void*>* outer = m_unshared;
    std::vector<const void*> written;
    // Collects the objects entered during this call. A nested call uses its own list and then puts
    // this one back, on an exception too.
    m_unshared = &written;
    try {
        WriteObject(obj);
    } catch (...) {
        m_unshared = outer;
        throw;
    }
    m_unshared = outer;
    // The addresses are forgotten, so later writes of them are in full again. Classes stay known
    // and the numbers are not reused, which keeps the count equal to the loading side's.
    for (const void* p : written)
        m_storeMap.Erase(p);
}

// A job's table runs to megabytes, and fresh memory costs a page fault every 4 KB at every save: the largest table
// a storing archive of the thread leaves (up to this size) is what the next one grows into.
constexpr size_t kMaxSpareTableBytes = size_t(16) << 20;
thread_local std::vector<fwArchive::PointerNumbers::Entry> fwArchive::PointerNumbers::s_spare;

fwArchive::PointerNumbers::~PointerNumbers()
{
    if (m_slots.capacity() > s_spare.capacity() && m_slots.capacity() * sizeof(Entry) <= kMaxSpareTableBytes)
        s_spare.swap(m_slots);
}

void fwArchive::PointerNumbers::Insert(const void* p, uint32_t number)
{
    // Keeps the table at most half full, so probing always meets an empty slot: 256 slots take 128
    // entries and the next one doubles them. A null key marks an empty slot, and `p` is not
    // checked for being present already, so callers look it up first.
    if (2 * (m_count + 1) > m_slots.size()) {
        size_t size = m_slots.empty() ? size_t(256) : 2 * m_slots.size();
        std::vector<Entry> old;
        if (s_spare.capacity() >= size) {
            // All of the spare's room, in a power of two.
            while (2 * size <= s_spare.capacity())
                size *= 2;
            old.swap(s_spare);
            old.assign(size, Entry{nullptr, 0});
        } else {
            old.assign(size, Entry{nullptr, 0});
        }
        old.swap(m_slots);
        // Has to follow each change of size before entries are placed again; 256 slots give 64 - 8
        // = 56.
        m_shift = 64 - std::countr_zero(m_slots.size());
        for (const Entry& e : old)
            if (e.key) {
                size_t i = Slot(e.key);
                while (m_slots[i].key)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i] = e;
            }
    }
    size_t i = Slot(p);
    while (m_slots[i].key)
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = Entry{p, number};
    ++m_count;
}

void fwArchive::PointerNumbers::Erase(const void* p)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t i = Slot(p);
    while (m_slots[i].key != p) {
        if (!m_slots[i].key)
            return;
        i = (i + 1) & mask;
    }
    // Backward shift: each later entry of the run moves into the gap unless its home lies after the gap, so
    // that every entry stays reachable from its home without tombstones.
    for (size_t j = (i + 1) & mask; m_slots[j].key; j = (j + 1) & mask) {
        const size_t home = Slot(m_slots[j].key);
        // The entry stays if its home lies after the gap and up to its own slot, going round the
        // end of the table. With the gap at 5, an entry in slot 7 stays for home 6 and moves for
        // home 5; with the gap at 254 of 256 and the entry in slot 1, homes 255, 0 and 1 stay.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = Entry{nullptr, 0};
    --m_count;
}

const fwRuntimeClass* fwArchive::LoadedClassAt(uint32_t index) const
{
    // Entries of objects have a null class, so an object's number used as a class reference is
    // refused too.
    if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index].cls)
        throw fwArchiveException(fwArchiveException::badIndex,
                                 "class reference " + std::to_string(index) + " names no class read so far");
    return m_loadMap[index].cls;
}

const fwRuntimeClass* fwArchive::ReadClassTag(uint16_t tag, uint32_t& objIndex, bool& isObjectRef)
{
    isObjectRef = false;
    // Both escapes are tested before the class bit, which 0xFFFF also carries. The result is a
    // class, or null with isObjectRef set and the number in objIndex: 0x8003 is class 3, 0x0003
    // object 3.
    if (tag == kBigObjectTag) {
        uint32_t big = 0;
        *this >> big;
        if (big & kBigClassTag)
            return LoadedClassAt(big & ~kBigClassTag);
        objIndex = big;
        isObjectRef = true;
        return nullptr;
    }
    if (tag == kNewClassTag) {
        uint16_t schema = 0;
        uint16_t nameLength = 0;
        *this >> schema >> nameLength;
        if (nameLength >= kMaxClassNameLength)
            throw fwArchiveException(fwArchiveException::badClass,
                                     "class name of " + std::to_string(nameLength) + " bytes is too long");
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        const fwRuntimeClass* cls = fwRuntimeClass::FromName(name);
        if (!cls)
            throw fwArchiveException(fwArchiveException::badClass, "unknown class '" + name + "'");
        if (cls->m_schema != schema)
            throw fwArchiveException(fwArchiveException::badSchema, "class " + name + " has schema " +
                                                                        std::to_string(schema) + ", expected " +
                                                                        std::to_string(cls->m_schema));
        // Appended before the object's own entry, in the order in which the storing side numbers
        // them.
        m_loadMap.push_back({cls, nullptr});
        return cls;
    }
    if (tag & kClassTag)
        return LoadedClassAt(tag & ~kClassTag);
    objIndex = tag;
    isObjectRef = true;
    return nullptr;
}

fwObject* fwArchive::ReadObject(const fwRuntimeClass* expected)
{
    RequireLoading();
    // Stays false for null and for a reference, so the caller can tell a newly made object from
    // one it was given earlier.
    m_lastObjectNew = false;
    if (m_loadMap.empty())
        m_loadMap.push_back({nullptr, nullptr}); // number 0 stands for null
    uint16_t tag = 0;
    *this >> tag;
    if (tag == kNullTag)
        return nullptr;

    uint32_t objIndex = 0;
    bool isObjectRef = false;
    const fwRuntimeClass* cls = nullptr;
    try {
        cls = ReadClassTag(tag, objIndex, isObjectRef);
    } catch (...) {
        m_broken = true;
        throw;
    }
    if (isObjectRef) {
        // Entries of classes have a null object, so a class number is refused here, as is a number
        // not reached yet.
        if (objIndex == 0 || objIndex >= m_loadMap.size() || !m_loadMap[objIndex].obj) {
            m_broken = true;
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "object reference " + std::to_string(objIndex) + " names no object read so far");
        }
        fwObject* obj = m_loadMap[objIndex].obj;
        if (expected && !obj->IsKindOf(expected)) {
            m_broken = true;
            throw fwArchiveException(fwArchiveException::badClass, "object of class " +
                                                                       ClassName(obj->GetRuntimeClass()) + " where a " +
                                                                       ClassName(expected) + " belongs");
        }
        return obj;
    }
    // Checked before the object is created, so no constructor of an unwanted class runs.
    if (expected && !cls->IsDerivedFrom(expected)) {
        m_broken = true;
        throw fwArchiveException(fwArchiveException::badClass,
                                 "object of class " + ClassName(cls) + " where a " + ClassName(expected) + " belongs");
    }
    // Each nested object takes another round of ReadObject and Serialize on the stack; the limit
    // stops the data from exhausting it.
    if (m_depth >= kMaxObjectDepth) {
        m_broken = true;
        throw fwArchiveException(fwArchiveException::tooDeep, "objects nested too deeply");
    }
    std::unique_ptr<fwObject> obj(CreateForLoading(cls));
    if (!obj) {
        m_broken = true;
        throw fwArchiveException(fwArchiveException::badClass, "class " + ClassName(cls) + " cannot be created");
    }
    const size_t index = m_loadMap.size();
    // Entered before Serialize so that references back to this object from its own content
    // resolve. The index is kept rather than a reference to the entry, since nested reads can
    // reallocate the map.
    m_loadMap.push_back({nullptr, obj.get()});
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The object is destroyed with what it owns; no later reference may reach it.
        m_loadMap[index].obj = nullptr;
        m_broken = true;
        throw;
    }
    --m_depth;
    // Set after Serialize because the reads nested in it change the flag.
    m_lastObjectNew = true;
    // Ownership passes to the caller while the map keeps a plain pointer, so the object must
    // outlive any later reference to it in the archive.
    return obj.release();
}
