#pragma once
// The base of every class that owns one parameter list (the job document, toolpaths and their data, tools,
// machines, forms, script wrappers): the list, forwarders to it, and its archive record.

#include "util/utParameterList.h"

class utParameterObject
{
public:
    utParameterObject() = default;
    utParameterObject(const utParameterObject&) = default;
    utParameterObject& operator=(const utParameterObject&) = default;
    virtual ~utParameterObject() = default;

    // The own list becomes a copy of the source's list.
    virtual void CopyParameters(const utParameterObject& source);
    void MergeParameters(const utParameterObject& source, bool overwrite, bool includePrivate);
    void MergeParameters(const utParameterList& source, bool overwrite, bool includePrivate);

    void SetDouble(const QString& name, double value) { m_Parameters.SetDouble(name, value); }
    void SetDouble(const char* name, double value) { m_Parameters.SetDouble(name, value); }
    void SetInt(const QString& name, int value) { m_Parameters.SetInt(name, value); }
    void SetBool(const QString& name, bool value) { m_Parameters.SetBool(name, value); }
    void SetString(const QString& name, const QString& value) { m_Parameters.SetString(name, value); }
    bool ParameterExists(const QString& name, utParameterType type) const
    {
        return m_Parameters.ParameterExists(name, type);
    }
    double GetDouble(const QString& name, double def, bool addIfMissing)
    {
        return m_Parameters.GetDouble(name, def, addIfMissing);
    }
    int GetInt(const QString& name, int def, bool addIfMissing) { return m_Parameters.GetInt(name, def, addIfMissing); }
    bool GetBool(const QString& name, bool def, bool addIfMissing)
    {
        return m_Parameters.GetBool(name, def, addIfMissing);
    }
    QString GetString(const QString& name, const QString& def, bool addIfMissing)
    {
        return m_Parameters.GetString(name, def, addIfMissing);
    }

    // The list itself (UUID values, iteration, the script interface).
    utParameterList& GetParameterList() { return m_Parameters; }
    const utParameterList& GetParameterList() const { return m_Parameters; }

    // The list's record preceded by a version of its own; the list has no object header here.
    void ParametersSerialize(fwArchive& ar);

protected:
    utParameterList m_Parameters;
};
