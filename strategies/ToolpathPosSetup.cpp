/*
 * Owns the process-wide record of rapid gaps and home position, and holds the checks, comparisons
 * and drawing transform of the setup forms. Loading, copying, validating and serializing reach the
 * record through ToolpathPosDataRecord, which creates it on demand, so they change the same
 * object. Thickness and Z zero come from the material block instead, and the safe height combines
 * both sources. The record keeps its own unit flag, and GetToolpathPosData converts it when that
 * differs from the job's units.
 */
#include "strategies/ToolpathPosSetup.h"

#include <algorithm>

#include "geometry/geFunctions.h"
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

// Unit factors as the material block converts.
constexpr double kInchToMM = 25.4;
constexpr double kMMToInch = 0.03937007874;

gePoint2 BlockCentre(const mcMaterialBlock& block)
{
    const geBox3& box = block.GetBox();
    return gePoint2((box.MinX() + box.MaxX()) / 2.0, (box.MinY() + box.MaxY()) / 2.0);
}

// Returned by reference so that creation and deletion act on the same static pointer. References
// handed out by ToolpathPosDataRecord dangle after DeleteToolpathPosData; the next access builds a
// fresh record with default values.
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

// Works in the job's units without converting the record, so the record must already be in them,
// for instance after GetToolpathPosData.
void ValidateToolpathPosData()
{
    mcToolpathPosData& record = ToolpathPosDataRecord();
    if (record.m_safeZGap <= 0.0) {
        utMessageBoxId(kClearanceNotAboveZero, MB_USERICON);
        record.m_safeZGap = InMM() ? 5.0 : 0.2;
        if (record.m_startZGap > record.m_safeZGap)
            record.m_startZGap = record.m_safeZGap;
    }
    // The clearance counts from the material surface, while home Z counts from Z zero. With
    // clearance 5 and thickness 18 the limit is 5 for a zero on top and 23 for one at the bottom.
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
    // Going from thickness 20 to 18 moves the datum when Z zero is on the table, because the
    // surface drops relative to it; with the zero on the surface, just materialChanged is set.
    changes.datumMoved = zeroSwitched || (!now.zOnSurface && thicknessChanged);
    changes.positionChanged = opening.safeZ != now.safeZ || opening.homeX != now.homeX || opening.homeY != now.homeY ||
                              opening.homeZ != now.homeZ;
    changes.materialChanged = zeroSwitched || thicknessChanged;
    return changes;
}

bool ConfirmToolpathPosEntries(mcToolpathPosData& copy, double thickness, bool zOnTable)
{
    // Written as a negated comparison so that NaN is refused too.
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

// --- the job setup form's records and its drawing transform ---------------------------------------------------

bool JobSetupXYChanged(const JobSetupRecord& a, const JobSetupRecord& b)
{
    if (a.width != b.width || a.height != b.height || a.xyDatum != b.xyDatum || a.useOffset != b.useOffset)
        return true;
    // The first test has already shown a.useOffset equal to b.useOffset, so testing one is enough;
    // differing offsets that are not in use do not count as a change.
    if (a.useOffset && (a.offsetX != b.offsetX || a.offsetY != b.offsetY))
        return true;
    return a.centreData != b.centreData || a.scaleData != b.scaleData || a.unitsInMM != b.unitsInMM;
}

bool JobSetupZChanged(const JobSetupRecord& a, const JobSetupRecord& b)
{
    return a.zOnSurface != b.zOnSurface || a.thickness != b.thickness;
}

geMatrix3 ComputeJobDataTransform(const mcMaterialBlock& initial, const mcMaterialBlock& working, bool convertUnits,
                                  bool scaleData, bool centreData, const geBox2& drawingBounds)
{
    geMatrix3 transform = IdentityMatrix2D();
    double factor = 1.0;
    if (convertUnits && working.IsInMM() != initial.IsInMM()) {
        factor = working.IsInMM() ? kInchToMM : kMMToInch;
        transform = ScalingMatrix2D(geVector2(factor, factor));
    }
    if (scaleData) {
        const double w0 = initial.IsUnset() ? 0.0 : initial.GetWidth();
        const double h0 = initial.IsUnset() ? 0.0 : initial.GetHeight();
        const double w1 = working.IsUnset() ? 0.0 : working.GetWidth();
        const double h1 = working.IsUnset() ? 0.0 : working.GetHeight();
        // Guards the divisions by w0 and h0; without a size on both blocks the transform built so
        // far is returned.
        if (!(w0 > 0.0 && h0 > 0.0 && w1 > 0.0 && h1 > 0.0))
            return transform;
        // The size ratio already contains the unit change, so the factor is divided out. From 10 x
        // 20 inches to 508 x 508 mm with converted units the ratios are 50.8 and 25.4; the smaller
        // over 25.4 gives 1, and the drawing is not scaled twice.
        const double s = std::min(w1 / w0, h1 / h0) / factor;
        transform = ScalingMatrix2D(initial.GetActualXYOrigin(), geVector2(s, s)) * transform;
    }
    if (centreData && !drawingBounds.IsInvalid() && !working.IsUnset()) {
        const gePoint2 c((drawingBounds.MinX() + drawingBounds.MaxX()) / 2.0,
                         (drawingBounds.MinY() + drawingBounds.MaxY()) / 2.0);
        // The centre goes through the earlier steps first, since the translation is applied after
        // them: a centre at (5, 5) scaled by 25.4 lands on (127, 127), and a block centre of (254,
        // 127) gives a move of (127, 0).
        const gePoint2 moved = transform * c;
        const gePoint2 m = BlockCentre(working);
        transform = TranslationMatrix2D(geVector2(m.x - moved.x, m.y - moved.y)) * transform;
    }
    return transform;
}

utValueLimits GetJobValueLimits()
{
    const mcMaterialBlock& block = mcGetMaterialBlock();
    if (block.IsUnset())
        return {};
    // A 600 x 400 x 18 block passes 600 as the length and 18 as the depth.
    return utValueLimits::ForJob(std::max({block.GetWidth(), block.GetHeight(), block.GetThickness()}),
                                 block.GetThickness());
}
