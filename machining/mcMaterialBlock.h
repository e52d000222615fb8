#pragma once
// The job's stock: its size as a box, the job's units (millimetres or inches), which point of the block is XY zero
// and where Z zero lies through its thickness. The application keeps one block for the whole process
// (mcGetMaterialBlock); its units flag is the job's units (InMM). Other blocks are temporary copies.
//
// The setters keep the Z range following the Z origin: Z_TOP -t .. 0, Z_CENTRE -t/2 .. t/2, Z_BOTTOM 0 .. t.

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>

// Which point of the block is XY zero (the script interface uses the same names).
enum mcMBXYOrigin : int32_t
{
    BLC = 0,
    BRC = 1,
    TRC = 2,
    TLC = 3,
    CENTRE = 4,
};

// Where Z zero lies through the thickness.
enum mcMBZOrigin : int32_t
{
    Z_TOP = 0,
    Z_CENTRE = 1,
    Z_BOTTOM = 2,
};

class mcMaterialBlock : public fwObject
{
    FW_DECLARE_SERIAL(mcMaterialBlock)

public:
    static constexpr int32_t kVersion = 5;

    // Unset box, inches, BLC, Z_TOP.
    mcMaterialBlock();
    mcMaterialBlock(const mcMaterialBlock& other);
    ~mcMaterialBlock() override;
    // Copies the units flag, the box and both origins.
    mcMaterialBlock& operator=(const mcMaterialBlock& other);

    bool IsInMM() const { return m_inMM; }
    bool IsUnset() const { return m_box.IsInvalid(); }
    const geBox3& GetBox() const { return m_box; }
    mcMBXYOrigin GetXYOrigin() const { return m_xyOrigin; }
    mcMBZOrigin GetZOrigin() const { return m_zOrigin; }

    // Width, height and thickness; 0 while unset.
    double GetWidth() const { return m_box.XLength(); }
    double GetHeight() const { return m_box.YLength(); }
    double GetThickness() const { return m_box.ZLength(); }

    // z measured from the material surface (up positive) as absolute Z; 0 for a Z origin outside 0 .. 2.
    double CalcAbsoluteZ(double z) const;
    double CalcAbsoluteZFromDepth(double depth) const { return CalcAbsoluteZ(-depth); }
    // Material surface Z minus z.
    double CalcDepthFromAbsoluteZ(double z) const;
    // 0, t/2 or t by the Z origin (0 while unset and for any other value).
    double GetMaterialSurfaceZ() const;

    // The origin point chosen by the XY origin mode; the unset point while the block is unset.
    gePoint2 GetActualXYOrigin() const;
    // The bottom-left corner of a block of that size whose origin point (by the current mode) is `origin`.
    gePoint2 CalcBlcFromXYOrigin(double width, double height, const gePoint2& origin) const;
    // The origin point (by the current mode) of a block of that size with that bottom-left corner.
    gePoint2 CalcXYOriginFromBlc(double width, double height, const gePoint2& blc) const;

    // False when t <= 0 or the block is unset; else sets the Z range from the Z origin rule.
    bool SetThickness(double t);
    // Stores a new Z origin and rebuilds the Z range; nothing when the value is the current one.
    void SetZOrigin(mcMBZOrigin origin);
    // False, changing nothing, for a non-positive size.
    bool SetBlock(bool inMM, double width, double height, double thickness, mcMBXYOrigin mode, const gePoint2& origin,
                  mcMBZOrigin zOrigin);
    // Moves the block until its new origin point lies on `origin`; false while unset.
    bool SetXYOrigin(mcMBXYOrigin mode, const gePoint2& origin);
    // Switches the units, scaling the block when `convert` is set.
    void SetUnits(bool inMM, bool convert);

    // The keys "InMM", "ZOrigin" (or the older "ZOriginOnSurface"), "XYOrigin" (or "XYOriginInBlc"), "MinX" ..
    // "MaxZ". The Z range read is then made to follow the Z origin.
    void ReadFromRegistry(const QString& section);
    // Nothing while the block is unset.
    void WriteToRegistry(const QString& section) const;

    // Version 5; reads versions 0 to 5. A record that cannot be read changes nothing.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    void StoreUnits(bool inMM);
    void ZRange(double t, double& low, double& high) const;

    bool m_inMM = false;
    geBox3 m_box;
    mcMBXYOrigin m_xyOrigin = BLC;
    mcMBZOrigin m_zOrigin = Z_TOP;
};

// The application's block, alive for the whole process. Its units flag drives InMM().
mcMaterialBlock& mcGetMaterialBlock();
