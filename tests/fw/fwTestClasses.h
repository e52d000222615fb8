/*
 * Supplies small serialisable classes: a single value, a subclass that extends its base's record,
 * an unrelated class and a container of object references. One Serialize serves both directions,
 * chosen by IsStoring, so its two branches must keep the same field order.
 */
#pragma once
// Small persistent classes for the archive tests.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwObject.h"

#include <set>
#include <vector>

class fwtShape : public fwObject
{
    FW_DECLARE_SERIAL(fwtShape)
public:
    int32_t value = 0;
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};

class fwtCircle : public fwtShape
{
    FW_DECLARE_SERIAL(fwtCircle)
public:
    double radius = 0;
    void Serialize(fwArchive& ar) override
    {
        // The base part goes first in both directions: a record is the int32_t value, then the
        // double radius.
        fwtShape::Serialize(ar);
        if (ar.IsStoring())
            ar << radius;
        else
            ar >> radius;
    }
};

class fwtOther : public fwObject
{
    FW_DECLARE_SERIAL(fwtOther)
};

// Holds references to other objects (owned when read, not when written).
class fwtHolder : public fwObject
{
    FW_DECLARE_SERIAL(fwtHolder)
public:
    std::vector<fwObject*> items;
    bool owns = false;
    ~fwtHolder() override
    {
        if (!owns)
            return;
        // The same pointer may stand in items more than once; the set keeps it once, so that it
        // isn't deleted twice.
        std::set<fwObject*> unique(items.begin(), items.end());
        unique.erase(nullptr);
        for (fwObject* o : unique)
            delete o;
    }
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(uint32_t(items.size()));
            for (fwObject* o : items)
                ar.WriteObject(o);
        } else {
            // Set before the first read, so that objects already read are still deleted with the
            // holder if a later read throws.
            owns = true;
            const uint32_t n = ar.ReadCount();
            // Asks for at least 2 bytes per reference before looping, so a count of 1000 needs
            // 2000 bytes left. The product is 64-bit and can't overflow.
            ar.CheckAvailable(uint64_t(n) * 2);
            for (uint32_t i = 0; i < n; ++i)
                items.push_back(ar.ReadObject(fwObject::ThisClass()));
        }
    }
};
