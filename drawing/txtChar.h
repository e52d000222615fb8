#pragma once
// One character of a text block: its code, the description of the font that made it, its outline contours
// (stored centred: the ink box centre at x = 0, the baseline at y = 0), its metrics and the spacing after it.
// Characters of the same glyph share their outline (txtCharOutline) until one of them is edited.

#include "platform/fw/fwObject.h"

#include <QString>

#include "geometry/gePoint2.h"

#include <cstdint>
#include <memory>
#include <vector>

class geBox2;
class geMatrix3;
class txtCharOutline;
class txtCursorHitInfo;
class vdContourGroup;
struct vCursorHitQuery;

class txtChar : public fwObject
{
    FW_DECLARE_SERIAL(txtChar)
public:
    static constexpr int32_t kVersion = 3;

    txtChar();
    // Takes the outline (may be null for none); measures its ink box and centres it.
    txtChar(int code, const QString& description, vdContourGroup* outline, double advance);
    // Takes an outline already centred on its ink box, with its measured centre offset and ink width.
    txtChar(int code, const QString& description, vdContourGroup* outline, double advance, double centreOffset,
            double inkWidth);
    // Shares an outline already centred on its ink box (not null).
    txtChar(int code, const QString& description, std::shared_ptr<txtCharOutline> outline, double advance,
            double centreOffset, double inkWidth);
    ~txtChar() override;
    txtChar(const txtChar&) = delete;
    txtChar& operator=(const txtChar&) = delete;

    int GetCode() const { return m_code; }
    const QString& GetDescription() const { return m_description; }
    double GetCentreOffset() const { return m_centreOffset; }
    double GetInkWidth() const { return m_inkWidth; }
    double GetAdvance() const { return m_advance; }
    double GetExtraSpacing() const { return m_extraSpacing; }
    void SetExtraSpacing(double extra) { m_extraSpacing = extra; }
    double GetHorizontalScale() const { return m_horizontalScale; }
    double GetVerticalScale() const { return m_verticalScale; }
    double GetSpacingScale() const { return m_spacingScale; }
    const vdContourGroup* GetOutline() const;
    // Access that may change the outline: a shared outline is copied first, so that the change stays with this
    // character, and the cached box points are made again on their next use. Throws std::bad_alloc when no copy
    // can be made.
    vdContourGroup* GetOutlineForEdit();
    // The outline as characters share it (null without an outline).
    const std::shared_ptr<txtCharOutline>& GetSharedOutline() const { return m_outline; }
    // The outline polygonised at 0.01, as the bounding boxes of lines use it; kept until the outline changes.
    const std::vector<gePoint2>& GetBoxPoints() const;
    // The box of the box points placed by m, in two passes over the characters of a line: the first merges the
    // span ends (and every box point of a contour that is not made of finite lines and Beziers alone); the second,
    // given the box of the first pass over the whole line, flattens only the Beziers whose placed control points
    // reach the edge of that box, since a flattened point lies within its curve's control points. Together they
    // give the box of every placed box point exactly.
    void MergeBoxEnds(const geMatrix3& m, geBox2& box) const;
    void MergeBoxCurves(const geMatrix3& m, const geBox2& ends, geBox2& box) const;

    // The font height of the description x the vertical scale; 1 when the description cannot be read.
    double GetHeight() const;
    // The top of the outline's box when above 0, else 0.
    double GetTop() const;
    // max(0, box max y) and min(0, box min y); 0 and 0 without an outline.
    void GetExtent(double* ascent, double* descent) const;
    // h and v scale the glyph, a the advance of other characters than spaces, w spaces, s the extra spacing.
    void Scale(double h, double v, double s, double w, double a);
    // The outline hit with the character placed by m: a new hit record (kind, nearest point and its squared
    // distance in drawing coordinates) or null.
    txtCursorHitInfo* HitTest(const vCursorHitQuery& query, const geMatrix3& m);

    void Serialize(fwArchive& ar) override;

private:
    void MeasureInk();
    void SetOwnOutline(vdContourGroup* outline);

    int32_t m_code = 0;
    QString m_description;
    double m_centreOffset = 0.0;
    double m_inkWidth = 0.0;
    double m_advance = 0.0;
    std::shared_ptr<txtCharOutline> m_outline;
    double m_extraSpacing = 0.0;
    double m_horizontalScale = 1.0;
    double m_verticalScale = 1.0;
    double m_spacingScale = 1.0;
};
