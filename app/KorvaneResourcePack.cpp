/*
 * Reads a Qt binary resource file by hand and keeps the files of its root folder in a map by name.
 * Load takes the bytes from disk under a size limit and hands them to LoadFromBytes, which checks
 * the header, finds the root node and walks its children, unpacking file contents where needed.
 * Offsets taken from the file are range-checked before bytes are read there. The result grows in a
 * local map and moves into the members last, so a failure part-way leaves an earlier pack
 * untouched.
 */
#include "app/KorvaneResourcePack.h"

#include <QFile>

#include <cstdint>
#include <utility>

#include <zstd.h>

namespace {

constexpr uint16_t kFlagCompressed = 0x01;
constexpr uint16_t kFlagDirectory = 0x02;
constexpr uint16_t kFlagCompressedZstd = 0x04;
// The root folder holds at most this many entries; a pack of the product holds a handful.
constexpr uint32_t kMaxRootEntries = 100000;

struct Reader
{
    const uchar* data;
    qint64 size;

    // Subtracts rather than adds, so a huge offset cannot overflow. With size 100, Has(98, 4)
    // tests 98 <= 96 and fails; a length above size makes the right side negative, which no
    // accepted offset meets.
    bool Has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset <= size - length; }
    // Big-endian and unchecked: the caller must have passed the four bytes through Has. The casts
    // precede the shifts because a byte of 0x80 or more shifted by 24 would overflow int.
    uint32_t U32(qint64 at) const
    {
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) |
               uint32_t(data[at + 3]);
    }
    uint16_t U16(qint64 at) const { return uint16_t((data[at] << 8) | data[at + 1]); }
};

bool Fail(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return false;
}

} // namespace

bool KorvaneResourcePack::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, "the file cannot be opened");
    if (file.size() > kMaxPackSize)
        return Fail(error, "the file is too large for a resource pack");
    // One byte beyond the limit is asked for, so a file that yields more than size() reported is
    // refused below instead of being cut short.
    const QByteArray bytes = file.read(kMaxPackSize + 1);
    if (bytes.size() > kMaxPackSize)
        return Fail(error, "the file is too large for a resource pack");
    return LoadFromBytes(bytes, error);
}

bool KorvaneResourcePack::LoadFromBytes(const QByteArray& bytes, QString* error)
{
    const Reader r{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()};
    if (!r.Has(0, 20) || bytes.left(4) != "qres")
        return Fail(error, "not a resource file");
    const uint32_t version = r.U32(4);
    if (version < 1 || version > 3)
        return Fail(error, "unknown resource file version");
    const qint64 tree = r.U32(8);
    const qint64 payload = r.U32(12);
    const qint64 names = r.U32(16);
    // Nodes of version 1 take 14 bytes; later ones are 8 bytes longer, and that tail is not read
    // here. Node 3 of a version 2 tree starts at tree + 66.
    const qint64 nodeSize = version >= 2 ? 22 : 14;

    // The name of a node: length, hash, then the UTF-16 (big-endian) characters.
    auto nodeName = [&](qint64 node, QString& name) {
        const qint64 at = tree + node * nodeSize;
        const qint64 nameAt = names + r.U32(at);
        if (!r.Has(nameAt, 6))
            return false;
        const qint64 length = r.U16(nameAt);
        if (!r.Has(nameAt + 6, length * 2))
            return false;
        name.resize(length);
        for (qint64 i = 0; i < length; ++i)
            name[i] = QChar(r.U16(nameAt + 6 + 2 * i));
        return true;
    };

    if (!r.Has(tree, nodeSize))
        return Fail(error, "the resource tree lies outside the file");
    if (!(r.U16(tree + 4) & kFlagDirectory))
        return Fail(error, "the resource tree has no root folder");
    const uint32_t count = r.U32(tree + 6);
    const qint64 first = r.U32(tree + 10);
    // Node 0 is the root itself, so a first child below 1 is refused. This one check covers the
    // whole run of child nodes, which lets the loop and nodeName read node fields without testing
    // again.
    if (count > kMaxRootEntries || first < 1 || !r.Has(tree + first * nodeSize, qint64(count) * nodeSize))
        return Fail(error, "the root folder's entries lie outside the file");

    std::map<QString, QByteArray> files;
    for (uint32_t i = 0; i < count; ++i) {
        const qint64 node = first + i;
        const qint64 at = tree + node * nodeSize;
        const uint16_t flags = r.U16(at + 4);
        QString name;
        if (!nodeName(node, name))
            return Fail(error, "a name lies outside the file");
        if (flags & kFlagDirectory)
            continue;
        const qint64 dataAt = payload + r.U32(at + 10);
        if (!r.Has(dataAt, 4))
            return Fail(error, "a file lies outside the resource file");
        const qint64 length = r.U32(dataAt);
        if (!r.Has(dataAt + 4, length))
            return Fail(error, "a file lies outside the resource file");
        QByteArray content(bytes.constData() + dataAt + 4, length);
        if (flags & kFlagCompressedZstd) {
            // One zstd frame, its unpacked size in its header: checked before anything is allocated.
            const unsigned long long size = ZSTD_getFrameContentSize(content.constData(), size_t(content.size()));
            // The frame must also fill the stored data exactly: bytes after it make the pack
            // invalid.
            if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > uint64_t(kMaxPackSize) ||
                ZSTD_findFrameCompressedSize(content.constData(), size_t(content.size())) != size_t(content.size()))
                return Fail(error, "a compressed file is damaged");
            QByteArray plain(qsizetype(size), Qt::Uninitialized);
            const size_t got =
                ZSTD_decompress(plain.data(), size_t(plain.size()), content.constData(), size_t(content.size()));
            if (ZSTD_isError(got) || got != size)
                return Fail(error, "a compressed file is damaged");
            content = std::move(plain);
        } else if (flags & kFlagCompressed) {
            // qCompress form: the unpacked size (big-endian) and the zlib stream.
            if (content.size() < 4 ||
                Reader{reinterpret_cast<const uchar*>(content.constData()), 4}.U32(0) > uint32_t(kMaxPackSize))
                return Fail(error, "a compressed file is damaged");
            content = qUncompress(content);
            // qUncompress returns an empty array both on failure and for empty content. Only a
            // stored length of 4, the size field alone, is accepted as an empty file.
            if (content.isEmpty() && length > 4)
                return Fail(error, "a compressed file is damaged");
        }
        // Of two entries with the same name, the later one wins.
        files.insert_or_assign(name, std::move(content));
    }
    m_files = std::move(files);
    m_loaded = true;
    return true;
}

// A missing name and an empty file give the same result; Contains tells them apart.
QByteArray KorvaneResourcePack::File(const QString& name) const
{
    const auto it = m_files.find(name);
    return it != m_files.end() ? it->second : QByteArray();
}
