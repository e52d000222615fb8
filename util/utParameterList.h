#pragma once
// An ordered list of named, typed values: the settings that the job document, toolpaths, tools, machines and
// drawing objects keep across a save, and the form values a toolpath remembers.
//
// Names are compared without regard to case, and only within one type: a double "Depth" and an integer "depth"
// are two entries. An empty name never matches, so every Set with an empty name appends a nameless entry.
// The list owns its entries.

#include "util/utParameter.h"

#include <QString>

#include <list>
#include <string>

class utParameterList : public fwObject
{
    FW_DECLARE_SERIAL(utParameterList)

public:
    using const_iterator = std::list<utParameter*>::const_iterator;

    utParameterList();
    // An empty list, then Copy(source).
    explicit utParameterList(const utParameterList* source);
    utParameterList(const utParameterList& other);
    utParameterList(utParameterList&& other) noexcept;
    utParameterList& operator=(const utParameterList& other);
    utParameterList& operator=(utParameterList&& other) noexcept;
    ~utParameterList() override;

    // The first entry of that name and type, or null.
    utParameter* FindParameter(const QString& name, utParameterType type);
    const utParameter* FindParameter(const QString& name, utParameterType type) const;
    bool ParameterExists(const QString& name, utParameterType type) const;
    // Takes out and deletes the first entry of that name and type; false when there is none.
    bool DeleteParameter(const QString& name, utParameterType type);
    void DeleteAll();

    // Replaces the value of the entry of that name and type in place, or appends a new entry.
    void SetDouble(const QString& name, double value);
    void SetInt(const QString& name, int value);
    void SetBool(const QString& name, bool value);
    void SetString(const QString& name, const QString& value);
    void SetUUID(const QString& name, const UUID& value);

    // The stored value, else `def` (first stored with the matching Set when `addIfMissing`).
    double GetDouble(const QString& name, double def, bool addIfMissing);
    int GetInt(const QString& name, int def, bool addIfMissing);
    bool GetBool(const QString& name, bool def, bool addIfMissing);
    QString GetString(const QString& name, const QString& def, bool addIfMissing);
    // A pointer into the entry (valid while it lives), else `def` itself; with `addIfMissing` a non-null
    // default is stored first, and the caller's pointer is still the one returned.
    const UUID* GetUUID(const QString& name, const UUID* def, bool addIfMissing);

    // This list becomes clones of the source's entries in order (entries without a type are dropped); a null
    // source leaves it empty.
    void Copy(const utParameterList* source);
    // Appends clones of the source's entries. Names beginning "_" are left out unless `includePrivate`; an entry
    // whose name and type exist here already is skipped, or with `overwrite` replaces the existing one, which
    // moves to the end.
    void Merge(const utParameterList* source, bool overwrite, bool includePrivate);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // Appends the typed parameters of a directive file ("D|Width = 12.5", "I|", "S|", "B|" lines; ";" starts a
    // comment). The first invalid line is reported by message box and ends the reading with false; the entries of
    // the lines before it stay. False without a message when the file cannot be opened.
    bool ReadDirectiveFile(const QString& path);

    // The narrow (UTF-8) interface of scripts. Only GetBool adds a missing entry; GetString never gives null.
    void SetDouble(const char* name, double value);
    void SetInt(const char* name, int value);
    void SetBool(const char* name, bool value);
    void SetString(const char* name, const char* value);
    bool ParameterExists(const char* name, utParameterType type) const;
    bool DeleteParameter(const char* name, utParameterType type);
    double GetDouble(const char* name, double def);
    int GetInt(const char* name, int def);
    bool GetBool(const char* name, bool def);
    std::string GetString(const char* name, const char* def);

    int GetCount() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::list<utParameter*>::iterator Find(const QString& name, int32_t type);
    std::list<utParameter*>::const_iterator Find(const QString& name, int32_t type) const;
    // Takes ownership of `entry` (deleting it when it cannot be added).
    void AddTail(utParameter* entry);

    std::list<utParameter*> m_entries;
};
