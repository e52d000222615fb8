#pragma once
// The nesting sheets of a job: the material area's origin and size, the gap ratio and the sheets laid out from
// them. The manager a layer manager embeds starts with the default sheet 0 and an unset origin.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <vector>

class vcCadSheet;

class vcCadSheetManager : public fwObject
{
    FW_DECLARE_SERIAL(vcCadSheetManager)

public:
    static constexpr int32_t kVersion = 1;

    // As created for reading: origin (0, 0), size 10 x 10, ratio 0, identity matrix, no sheets.
    vcCadSheetManager();
    // With embedded set, as a layer manager holds it: the origin unset and one sheet, the default sheet 0.
    explicit vcCadSheetManager(bool embedded);
    ~vcCadSheetManager() override;
    vcCadSheetManager(const vcCadSheetManager&) = delete;
    vcCadSheetManager& operator=(const vcCadSheetManager&) = delete;

    // Version 1: version, origin, width, height, gap ratio, matrix, sheet count, the sheets as references.
    // Reading accepts only version 1 and replaces the sheets with those read.
    void Serialize(fwArchive& ar) override;

    // Stores the origin when both coordinates are set, width and height when above 0, the ratio always; then
    // lays out every sheet. True.
    bool Layout(const gePoint2& origin, double width, double height, double ratio);
    // False for 0 (or a negative count); otherwise sheets 0 to n-1 replace the old ones and are laid out.
    bool SetSheetCount(int count);
    // The sheet of that index in the array, or null.
    vcCadSheet* GetSheet(int index) const;
    int GetSheetCount() const { return int(m_sheets.size()); }
    // Merges, for every sheet, its placement of the origin and of origin + (w, h).
    void GetBoundingBox(geBox2& box) const;
    // -1 for an unset point; else the first sheet (from 0, or from 1 without includeDefault) whose placed
    // rectangle holds the point strictly inside.
    int SheetAt(const gePoint2& p, bool includeDefault) const;

    const gePoint2& GetOrigin() const { return m_origin; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    double GetGapRatio() const { return m_gapRatio; }
    const geMatrix3& GetMatrix() const { return m_matrix; }
    // Exchanges everything with the other manager.
    void Swap(vcCadSheetManager& other);

private:
    void DeleteSheets();

    gePoint2 m_origin;
    double m_width = 10.0;
    double m_height = 10.0;
    double m_gapRatio = 0.0;
    geMatrix3 m_matrix;
    std::vector<vcCadSheet*> m_sheets;
};
