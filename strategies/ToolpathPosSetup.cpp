#include "strategies/ToolpathPosSetup.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace {

// Message strings: the clearance must be above 0; the home Z is below the safe height and is moved up.
constexpr unsigned kClearanceNotAboveZero = 159;
constexpr unsigned kHomeZBelowSafeZ = 149;
// The material thickness must be above 0.
constexpr unsigned kThicknessNotAboveZero = 160;

constexpr int32_t kStreamVersion = 1;

std::unique_ptr<mcToolpathPosData>& Record()
{
    static std::unique_ptr<mcToolpathPosData> record;
    return record;
}

} // namespace

void EnsureToolpathPosData()
{
    if (!Record())
        Record() = std::make_unique<mcToolpathPosData>();
}

void DeleteToolpathPosData()
{
    Record().reset();
}

bool HasToolpathPosData()
{
    return Record() != nullptr;
}

mcToolpathPosData& ToolpathPosDataRecord()
{
    EnsureToolpathPosData();
    return *Record();
}

void LoadToolpathPosData()
{
    ToolpathPosDataRecord().ReadFromRegistry(QString::fromLatin1(kToolpathPosSection));
}

void GetToolpathPosData(mcToolpathPosData* out)
{
    mcToolpathPosData& record = ToolpathPosDataRecord();
    if (record.m_inMM != InMM())
        record.SetUnits(InMM());
    if (out)
        out->CopyFrom(record);
}

void ValidateToolpathPosData()
{
    mcToolpathPosData& record = ToolpathPosDataRecord();
    if (record.m_safeZGap <= 0.0) {
        utMessageBoxId(kClearanceNotAboveZero, MB_USERICON);
        record.m_safeZGap = InMM() ? 5.0 : 0.2;
        if (record.m_startZGap > record.m_safeZGap)
            record.m_startZGap = record.m_safeZGap;
    }
    double safeHeight = record.m_safeZGap;
    if (mcGetMaterialBlock().GetZOrigin() == Z_BOTTOM)
        safeHeight += GetMaterialThickness();
    if (double(record.m_homeZ) < safeHeight) {
        utMessageBoxId(kHomeZBelowSafeZ, MB_USERICON);
        record.m_homeZ = float(safeHeight);
    }
}

ToolpathPosChanges CompareToolpathPosSettings(const ToolpathPosSettings& opening, const ToolpathPosSettings& now)
{
    ToolpathPosChanges changes;
    const bool zeroSwitched = opening.zOnSurface != now.zOnSurface;
    const bool thicknessChanged = opening.thickness != now.thickness;
    changes.datumMoved = zeroSwitched || (!now.zOnSurface && thicknessChanged);
    changes.positionChanged = opening.safeZ != now.safeZ || opening.homeX != now.homeX ||
                              opening.homeY != now.homeY || opening.homeZ != now.homeZ;
    changes.materialChanged = zeroSwitched || thicknessChanged;
    return changes;
}

bool ConfirmToolpathPosEntries(mcToolpathPosData& copy, double thickness, bool zOnTable)
{
    if (!(thickness > 0.0)) {
        utMessageBoxId(kThicknessNotAboveZero, MB_USERICON);
        return false;
    }
    if (!(copy.m_safeZGap > 0.0)) {
        utMessageBoxId(kClearanceNotAboveZero, MB_USERICON);
        return false;
    }
    double safeHeight = copy.m_safeZGap;
    if (zOnTable)
        safeHeight += thickness;
    if (double(copy.m_homeZ) < safeHeight) {
        utMessageBoxId(kHomeZBelowSafeZ, MB_USERICON);
        copy.m_homeZ = float(safeHeight + 0.001);
    }
    return true;
}

void SetMaterialThicknessAndZero(double thickness, bool zOnTable)
{
    mcMaterialBlock& block = mcGetMaterialBlock();
    block.SetThickness(thickness);
    block.SetZOrigin(zOnTable ? Z_BOTTOM : Z_TOP);
}

double GetMaterialThickness()
{
    const mcMaterialBlock& block = mcGetMaterialBlock();
    return block.IsUnset() ? 0.0 : block.GetThickness();
}

bool IsMaterialSetUp()
{
    return GetMaterialThickness() > 0.0;
}

bool IsMaterialZeroOnSurface()
{
    return mcGetMaterialBlock().GetZOrigin() == Z_TOP;
}

void SerializeToolpathPosData(fwArchive& ar)
{
    mcToolpathPosData& record = ToolpathPosDataRecord();
    if (ar.IsStoring()) {
        ar << kStreamVersion << int32_t(0) << 0.0;
        record.Serialize(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kStreamVersion)
        throw fwTextException("ToolpathPosForm::Serialize - wrong version");
    int32_t unused = 0;
    double unusedValue = 0.0;
    ar >> unused >> unusedValue;
    // The record reads into a copy of itself first, so a short stream leaves the setup as it was.
    record.Serialize(ar);
}
