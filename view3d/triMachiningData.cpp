/*
 * Keeps the settings of relief machining and moves them to and from archives. Each Serialize
 * writes the newest version of its record and, on reading, lets the stored version decide which
 * fields follow; a field that an old version lacks mostly keeps the value the object already has.
 * Side data builds on the hint list and stores that part first. The side array owns its sides and
 * refuses one that was already read elsewhere.
 */
#include "view3d/triMachiningData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

FW_IMPLEMENT_SERIAL(triMachiningDepths, fwObject, 1)
FW_IMPLEMENT_SERIAL(triModelMargins, fwObject, 1)
FW_IMPLEMENT_SERIAL(triMC_HintList, fwObject, 1)
FW_IMPLEMENT_SERIAL(triMC_SideData, triMC_HintList, 1)
FW_IMPLEMENT_SERIAL(triMC_SideDataArray, fwObject, 1)

namespace {

// N is deduced, so the arrays of two and of six values share this function.
template <size_t N> QJsonArray Doubles(const std::array<double, N>& values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

} // namespace

// --- triMachiningDepths ---

triMachiningDepths::~triMachiningDepths() = default;

void triMachiningDepths::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << value;
        for (double d : doubles)
            ar << d;
        ar << flag;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 2)
        throw fwTextException("triMachiningDepths::Serialize - wrong version");
    ar >> value;
    for (double& d : doubles)
        ar >> d;
    // Versions 0 and 1 hold the same fields. For them the flag stays as it was, which is true in a
    // new object.
    if (version >= 2)
        ar >> flag;
}

void triMachiningDepths::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("value"), value);
    out.insert(QStringLiteral("doubles"), Doubles(doubles));
    out.insert(QStringLiteral("flag"), flag);
}

// --- triModelMargins ---

triModelMargins::~triModelMargins() = default;

bool triModelMargins::HasMargins() const
{
    // Only the margins of the current mode count: with uniform set and margin 0 the result is
    // false even if left is 5.
    if (uniform)
        return margin != 0;
    return left != 0 || right != 0 || bottom != 0 || top != 0;
}

void triModelMargins::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << left << right << bottom << top << extra[0] << extra[1] << uniform << margin << flags[0]
           << flags[1];
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 2)
        throw fwTextException("triModelMargins::Serialize - wrong version");
    ar >> left >> right >> bottom >> top >> extra[0] >> extra[1] >> uniform >> margin;
    if (version >= 1)
        ar >> flags[0];
    // Version 0 touches neither flag, so both stay false in a new object.
    if (version >= 2)
        ar >> flags[1];
    else if (version == 1)
        flags[1] = true;
}

void triModelMargins::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("left"), left);
    out.insert(QStringLiteral("right"), right);
    out.insert(QStringLiteral("bottom"), bottom);
    out.insert(QStringLiteral("top"), top);
    out.insert(QStringLiteral("extra"), Doubles(extra));
    out.insert(QStringLiteral("uniform"), uniform);
    out.insert(QStringLiteral("margin"), margin);
    out.insert(QStringLiteral("flags"), QJsonArray{flags[0], flags[1]});
    out.insert(QStringLiteral("hasMargins"), HasMargins());
}

// --- triMC_HintList ---

triMC_HintList::~triMC_HintList() = default;

void triMC_HintList::SetHint(int32_t key, double value)
{
    // A linear search keeps the keys unique: setting key 2 to 1.5 and then to 3.0 leaves one pair
    // with 3.0, in its first position.
    for (const auto& pair : hints)
        if (pair->key == key) {
            pair->value = value;
            return;
        }
    auto pair = std::make_unique<triMC_HintPair>();
    pair->key = key;
    pair->value = value;
    hints.push_back(std::move(pair));
}

bool triMC_HintList::GetHint(int32_t key, double* value) const
{
    for (const auto& pair : hints)
        if (pair->key == key) {
            // A caller that only asks whether the key exists may pass null. When the key is
            // missing, the value is left untouched.
            if (value)
                *value = pair->value;
            return true;
        }
    return false;
}

void triMC_HintList::MergeHints(const triMC_HintList& other)
{
    if (&other == this)
        return;
    // Where both lists have a key, the other list's value wins; keys found only here stay.
    for (const auto& pair : other.hints)
        SetHint(pair->key, pair->value);
}

void triMC_HintList::DeleteAll()
{
    hints.clear();
}

void triMC_HintList::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << int32_t(hints.size());
        for (const auto& pair : hints)
            ar << pair->key << pair->value;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 1)
        throw fwTextException("triMC_HintList::Serialize - wrong version");
    // Cleared after the version check, so a wrong version leaves the old hints in place.
    DeleteAll();
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("triMC_HintList::Serialize - damaged data");
    // A pair takes 12 bytes: a key of 4 and a double of 8.
    ar.CheckAvailable(uint64_t(count) * 12);
    for (int32_t i = 0; i < count; ++i) {
        // Key and value are both read before the key is judged, so a dropped pair still moves the
        // archive on to the next one. If the data repeats a key, the last value stays.
        const int32_t key = ar.ReadInt32();
        const double value = ar.ReadDouble();
        if (key >= 0 && key <= kMaxKey)
            SetHint(key, value);
    }
}

void triMC_HintList::Dump(QJsonObject& out) const
{
    QJsonArray list;
    for (const auto& pair : hints)
        list.append(QJsonArray{pair->key, pair->value});
    out.insert(QStringLiteral("hints"), list);
}

// --- triMC_SideData ---

triMC_SideData::~triMC_SideData() = default;

void triMC_SideData::Serialize(fwArchive& ar)
{
    // Both calls stand before the branch because they serve storing and reading alike. The version
    // read further down belongs to the side data alone; the hint list has its own.
    triMC_HintList::Serialize(ar);
    ParametersSerialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << sideCode << doubles[0] << doubles[1];
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 2)
        throw fwTextException("triMC_SideData::Serialize - wrong version");
    ar >> sideCode;
    // Version 0 leaves both doubles unchanged.
    if (version == 1) {
        doubles[0] = ar.ReadDouble();
        doubles[1] = doubles[0];
    } else if (version == 2) {
        ar >> doubles[0] >> doubles[1];
    }
}

void triMC_SideData::Dump(QJsonObject& out) const
{
    // Adds the hints to the same JSON object as the side's own entries.
    triMC_HintList::Dump(out);
    out.insert(QStringLiteral("sideCode"), sideCode);
    out.insert(QStringLiteral("doubles"), Doubles(doubles));
}

// --- triMC_SideDataArray ---

triMC_SideDataArray::~triMC_SideDataArray() = default;

void triMC_SideDataArray::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << int32_t(sides.size());
        for (const auto& side : sides)
            ar.WriteObject(side.get());
        return;
    }
    // Cleared before the version check, unlike the hint list: after a wrong version the array is
    // empty.
    sides.clear();
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 1)
        throw fwTextException("triMC_SideDataArray::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("triMC_SideDataArray::Serialize - damaged data");
    // The count only limits the loop and reserves no memory; the array grows as sides arrive.
    for (int32_t i = 0; i < count; ++i) {
        triMC_SideData* side = ar.ReadObjectOf<triMC_SideData>();
        if (!side)
            continue;
        // A side read earlier belongs to whoever read it first.
        if (!ar.LastObjectWasNew())
            throw fwTextException("triMC_SideDataArray::Serialize - damaged data");
        // From here the array owns the side. Null entries were skipped, so the array can end up
        // shorter than the stored count.
        sides.emplace_back(side);
    }
}

void triMC_SideDataArray::Dump(QJsonObject& out) const
{
    QJsonArray codes;
    // Relies on the array holding no null sides, which reading ensures.
    for (const auto& side : sides)
        codes.append(side->sideCode);
    out.insert(QStringLiteral("sides"), codes);
}
