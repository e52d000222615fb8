#pragma once
// The small data classes of relief machining: depth settings, margins, the hint list (key and value pairs) and
// the per-side data with its array. All are read by name from archives; relief roughing uses the margins, the
// hints and the side data.

#include "platform/fw/fwObject.h"
#include "util/utParameterObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class triMachiningDepths : public fwObject
{
    FW_DECLARE_SERIAL(triMachiningDepths)
public:
    triMachiningDepths() = default;
    ~triMachiningDepths() override;

    // Writes version 2; reads versions 0 to 2 ("triMachiningDepths::Serialize - wrong version"), the flag from
    // version 2.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    int32_t value = 0;
    std::array<double, 6> doubles{};
    bool flag = true;
};

class triModelMargins : public fwObject
{
    FW_DECLARE_SERIAL(triModelMargins)
public:
    triModelMargins() = default;
    ~triModelMargins() override;

    // In uniform mode whether the single margin is not 0, else whether any of the four side margins is not 0.
    bool HasMargins() const;

    // Writes version 2; reads versions 0 to 2 ("triModelMargins::Serialize - wrong version"). Version 1 stored
    // only the first of the two flags (the second reads as true), version 0 neither.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;
    std::array<double, 2> extra{};
    bool uniform = true;
    double margin = 0;
    std::array<bool, 2> flags{};
};

struct triMC_HintPair
{
    int32_t key = 0;
    double value = 0;
};

class triMC_HintList : public fwObject
{
    FW_DECLARE_SERIAL(triMC_HintList)
public:
    // The highest key kept when a list is read.
    static constexpr int32_t kMaxKey = 4;

    triMC_HintList() = default;
    ~triMC_HintList() override;

    // Updates the pair of the key, else appends one.
    void SetHint(int32_t key, double value);
    bool GetHint(int32_t key, double* value) const;
    // Every pair of the other list is set here.
    void MergeHints(const triMC_HintList& other);
    void DeleteAll();
    const std::vector<std::unique_ptr<triMC_HintPair>>& GetHints() const { return hints; }

    // Writes version 1, the count and each key and value; reads versions 0 and 1 ("triMC_HintList::Serialize -
    // wrong version", "- damaged data" for a negative count), dropping keys above 4 or below 0.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    std::vector<std::unique_ptr<triMC_HintPair>> hints;
};

class triMC_SideData : public triMC_HintList, public utParameterObject
{
    FW_DECLARE_SERIAL(triMC_SideData)
public:
    // The relief sides.
    enum Side
    {
        sideTop = 0,
        sideBottom = 1,
        sideFront = 2,
        sideBack = 3,
        sideRotary = 4,
    };

    triMC_SideData() = default;
    ~triMC_SideData() override;

    // The hint list's data, the parameter list, version 2, the side code and the two doubles; reads versions 0
    // to 2 ("triMC_SideData::Serialize - wrong version"): version 1 stored one double, which fills both, version
    // 0 none.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    int32_t sideCode = -1;
    std::array<double, 2> doubles{};
};

class triMC_SideDataArray : public fwObject
{
    FW_DECLARE_SERIAL(triMC_SideDataArray)
public:
    triMC_SideDataArray() = default;
    ~triMC_SideDataArray() override;

    // Writes version 1, the count and each side; reading empties the array first, takes versions 0 and 1
    // ("triMC_SideDataArray::Serialize - wrong version") and skips null sides.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    std::vector<std::unique_ptr<triMC_SideData>> sides;
};
