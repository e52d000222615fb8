#pragma once
// The root of every persistent class: run-time class identity and archive serialisation.

#include "platform/fw/fwRuntimeClass.h"

class QJsonObject;
class fwArchive;

class fwObject
{
public:
    static const fwRuntimeClass classfwObject; // recorded under the name "CObject"
    static const fwRuntimeClass* ThisClass() { return &classfwObject; }

    virtual const fwRuntimeClass* GetRuntimeClass() const;
    virtual ~fwObject();
    virtual void Serialize(fwArchive& ar);
    // The fields this object knows, for developer tools that show archives; nothing by default.
    virtual void Dump(QJsonObject& out) const;

    bool IsKindOf(const fwRuntimeClass* cls) const;

protected:
    fwObject() = default;
    fwObject(const fwObject&) = default;
    fwObject& operator=(const fwObject&) = default;
};

// A checked down-cast: null when the object is not of that class or derived from it.
template <class T> T* fwDynamicCast(fwObject* obj)
{
    return (obj && obj->IsKindOf(T::ThisClass())) ? static_cast<T*>(obj) : nullptr;
}
template <class T> const T* fwDynamicCast(const fwObject* obj)
{
    return (obj && obj->IsKindOf(T::ThisClass())) ? static_cast<const T*>(obj) : nullptr;
}
