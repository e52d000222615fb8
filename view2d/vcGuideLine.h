#pragma once
// Guide lines: infinite vertical or horizontal lines pulled out of the rulers, to which points snap. A guide
// keeps its identity through moves; guides at other angles are stored and read back but never drawn, hit or
// snapped to. The manager holds the job's guides and the one registry setting, whether they are shown.

#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <memory>
#include <vector>

class vcCadView;

class vcGuideLine : public fwObject
{
    FW_DECLARE_SERIAL(vcGuideLine)
public:
    static constexpr int32_t kVersion = 2;
    enum Kind
    {
        kVertical = 1,
        kHorizontal = 2,
        kOther = 3
    };

    // An unset position and a new identifier (creation by name).
    vcGuideLine();
    vcGuideLine(double x, double y, double angle);
    ~vcGuideLine() override;

    // A negative angle gets 360 added; one still outside 0 .. 360 becomes 0. Exactly 0 or 180 is horizontal,
    // within 0.01 of 90 or 270 vertical, anything else of kind 3.
    void SetAngle(double angle);
    void SetPosition(const gePoint2& p) { m_position = p; }

    const UUID& GetId() const { return m_id; }
    void SetId(const UUID& id) { m_id = id; }
    const gePoint2& GetPosition() const { return m_position; }
    const geVector2& GetDirection() const { return m_direction; }
    double GetAngle() const { return m_angle; }
    int GetKind() const { return m_kind; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    // 1 (vertical, x taken from the guide) or 2 (horizontal) when p lies within tol across it, else 0;
    // `snapped` receives the point on the guide and is untouched without a hit.
    int HitTest(const gePoint2& p, double tol, gePoint2* snapped) const;
    // The line across the view's visible box in the current pen; nothing when it lies outside.
    void Draw(vcCadView* view) const;

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    UUID m_id{};
    gePoint2 m_position;
    geVector2 m_direction{1.0, 0.0};
    double m_angle = 0.0;
    int m_kind = kHorizontal;
    bool m_locked = false;
};

class vcGuideLineManager : public fwObject
{
    FW_DECLARE_SERIAL(vcGuideLineManager)
public:
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kSection = "vcGuideManager";

    // Empty, shown as the registry says.
    vcGuideLineManager();
    ~vcGuideLineManager() override;
    vcGuideLineManager(const vcGuideLineManager&) = delete;
    vcGuideLineManager& operator=(const vcGuideLineManager&) = delete;

    void LoadSettings();
    void SaveSettings() const;

    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }

    // Takes ownership.
    vcGuideLine* AddGuide(vcGuideLine* guide);
    bool DeleteGuide(vcGuideLine* guide);
    void DeleteAllGuides();
    int GetCount() const { return int(m_guides.size()); }
    vcGuideLine* GetAt(int i) const { return m_guides[size_t(i)].get(); }
    vcGuideLine* FindById(const UUID& id) const;

    // The hit guide whose snapped point is nearest (the first wins a tie); null when none.
    vcGuideLine* FindNearestGuide(const gePoint2& p, double tol) const;
    // 4 on the crossing of the nearest vertical and horizontal guides, 2 or 1 on one of them, else 0.
    int SnapToGuides(const gePoint2& p, double tol, gePoint2* snapped) const;
    // Every guide in a dotted 0x777777 pen, the previous pen back; false unless shown with a guide.
    bool DrawGuides(vcCadView* view) const;

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    std::vector<std::unique_ptr<vcGuideLine>> m_guides;
    bool m_shown = true;
};

// The braced upper-case text of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString vcGuidText(const UUID& id);
// Reads the text with or without braces; false when malformed.
bool vcGuidFromText(const QString& text, UUID& id);
