#include "util/utClassData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utParameterList.h"

#include <QJsonArray>
#include <QJsonObject>

FW_IMPLEMENT_SERIAL(utClassData, fwObject, 1)

namespace {
constexpr int32_t kVersion = 1;
// The least an entry takes in an archive: an empty 8-bit name (one byte) and a null object (two bytes).
constexpr uint64_t kMinEntryBytes = 3;
// A reference to an object already read takes a word, or a word and a dword; a new list takes more.
constexpr uint64_t kMaxReferenceBytes = 6;
} // namespace

utClassDataNode::utClassDataNode(const QString& n, std::unique_ptr<utParameterList> l) : name(n), list(std::move(l)) {}
utClassDataNode::utClassDataNode(utClassDataNode&&) noexcept = default;
utClassDataNode& utClassDataNode::operator=(utClassDataNode&&) noexcept = default;
utClassDataNode::~utClassDataNode() = default;

utClassData::utClassData() = default;

utClassData::~utClassData() = default;

void utClassData::Add(const QString& name, std::unique_ptr<utParameterList> list)
{
    m_entries.emplace_back(name, std::move(list));
}

void utClassData::RemoveAll()
{
    m_entries.clear();
}

utParameterList* utClassData::Find(const QString& name) const
{
    for (const utClassDataNode& node : m_entries) {
        if (node.name.compare(name, Qt::CaseInsensitive) == 0)
            return node.list.get();
    }
    return nullptr;
}

void utClassData::Serialize(fwArchive& ar)
{
    fwObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_entries.size());
        for (const utClassDataNode& node : m_entries) {
            ar << node.name;
            ar.WriteObject(node.list.get());
        }
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version != kVersion)
        throw fwTextException("utClassData::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("utClassData::Serialize - invalid entry count");
    ar.CheckAvailable(uint64_t(count) * kMinEntryBytes);
    for (int32_t i = 0; i < count; ++i) {
        const QString name = ar.ReadString();
        const uint64_t before = ar.Offset();
        utParameterList* read = ar.ReadObjectOf<utParameterList>();
        // A reference to a list read before belongs to its first holder: this entry keeps a copy of it.
        std::unique_ptr<utParameterList> list;
        if (read && ar.Offset() - before <= kMaxReferenceBytes)
            list = std::make_unique<utParameterList>(static_cast<const utParameterList*>(read));
        else
            list.reset(read);
        m_entries.emplace_back(name, std::move(list));
    }
}

void utClassData::Dump(QJsonObject& out) const
{
    QJsonArray entries;
    for (const utClassDataNode& node : m_entries) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), node.name);
        if (node.list) {
            QJsonObject list;
            node.list->Dump(list);
            entry.insert(QStringLiteral("list"), list);
        } else {
            entry.insert(QStringLiteral("list"), QJsonValue::Null);
        }
        entries.append(entry);
    }
    out.insert(QStringLiteral("entries"), entries);
}
