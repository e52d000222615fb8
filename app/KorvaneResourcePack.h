#pragma once
// The product's resource pack: a Qt binary resource file (the format rcc --binary writes) whose root folder holds
// the product's string table "strings.tsv" and its pictures ("223.png", ...). The pack is outside input, so it is
// read here with every offset, count and length checked against the file; a file that is not such a pack, or is
// damaged, is refused as a whole and nothing of it is kept. Only the files of the root folder are taken; folders
// below it are skipped. Files stored zlib-compressed are unpacked; other compressions are refused.

#include <QByteArray>
#include <QString>

#include <map>

class KorvaneResourcePack
{
public:
    // The largest pack read, and the largest file unpacked from it.
    static constexpr qint64 kMaxPackSize = qint64(64) << 20;

    // Reads the pack file; false (keeping what was loaded before) when it cannot be read or is not a valid pack.
    bool Load(const QString& path, QString* error = nullptr);
    // The same from bytes in memory.
    bool LoadFromBytes(const QByteArray& bytes, QString* error = nullptr);

    bool IsLoaded() const { return m_loaded; }
    bool Contains(const QString& name) const { return m_files.count(name) != 0; }
    // The bytes of a root file, empty when there is none.
    QByteArray File(const QString& name) const;
    // The names of the root files, in name order.
    const std::map<QString, QByteArray>& Files() const { return m_files; }

private:
    bool m_loaded = false;
    std::map<QString, QByteArray> m_files;
};
