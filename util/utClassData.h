#pragma once
// A list of named parameter lists, as the project files of the sibling 3D product keep them (its archive form is
// fixed by those files).

#include "platform/fw/fwObject.h"

#include <QString>

#include <memory>
#include <vector>

class utParameterList;

// One entry: a name and the parameter list it owns (which may be null).
struct utClassDataNode
{
    QString name;
    std::unique_ptr<utParameterList> list;

    utClassDataNode(const QString& n, std::unique_ptr<utParameterList> l);
    utClassDataNode(utClassDataNode&&) noexcept;
    utClassDataNode& operator=(utClassDataNode&&) noexcept;
    ~utClassDataNode();
};

class utClassData : public fwObject
{
    FW_DECLARE_SERIAL(utClassData)

public:
    utClassData();
    ~utClassData() override;
    utClassData(const utClassData&) = delete;
    utClassData& operator=(const utClassData&) = delete;

    // Appends an entry that takes ownership of `list`.
    void Add(const QString& name, std::unique_ptr<utParameterList> list);
    // Deletes every entry and its list.
    void RemoveAll();

    int GetCount() const { return int(m_entries.size()); }
    const utClassDataNode& GetAt(int index) const { return m_entries.at(size_t(index)); }
    // The list of the first entry of that name (compared without regard to case), or null.
    utParameterList* Find(const QString& name) const;

    // Version 1: the entry count, then per entry its name and its list as an object. Loading appends the entries
    // read; a version other than 1 is refused with "utClassData::Serialize - wrong version".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    std::vector<utClassDataNode> m_entries;
};
