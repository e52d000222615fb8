#pragma once
// The drawing object that holds text: lines of words of characters, each character with its own outline, laid
// along a base curve (a straight segment, a copy of a drawing contour or an arc), with an optional transform
// on top, justification, vertical writing and the settings of text that follows a contour.

#include "drawing/txtPosition.h"
#include "drawing/vcCadObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class txtArcText;
class vcCadContour;
class txtBaseCurve;
class txtChar;
class txtConstraints;
class txtFont;
class txtLine;
class txtVariable;
class txtVariableList;
class vcCadObjectList;
class vdContourGroupList;
struct txtTextHit;

class txtBlock : public vcCadObject
{
    FW_DECLARE_SERIAL(txtBlock)
public:
    static constexpr int32_t kVersion = 4;
    // The length of the straight base curve of a new block.
    static constexpr double kBaseLength = 3000.0;

    txtBlock();
    // The text turned into lines by the font, along a straight base curve from (x, y) in the direction.
    txtBlock(const QString& text, txtFont* font, double x, double y, const geVector2& direction, bool vertical);
    // A block of one line copied from another block.
    txtBlock(const txtBlock* source, const txtLine* line);
    ~txtBlock() override;

    // --- building ------------------------------------------------------------------------------------------
    txtLine* AddLine(txtFont* font);
    bool AddEmptyLine(txtFont* font);
    // Builds one line from text[start..]; the index where the next line starts, or -1 when the building ends
    // (end of the text, or a character the font cannot make).
    int AddTextLine(const QString& text, int start, txtFont* font);

    // --- queries ---------------------------------------------------------------------------------------------
    int GetLineCount() const { return int(m_lines.size()); }
    txtLine* GetLine(int index) const;
    int IndexOf(const txtLine* line) const;
    const std::vector<txtLine*>& GetLines() const { return m_lines; }
    bool HasArcText() const { return m_arcText != nullptr; }
    txtArcText* GetArcText() const { return m_arcText; }
    bool CreateArcText();
    double GetLineOffset(const txtLine* line) const;
    double GetMaxLineLength() const;
    bool AllLinesBlank() const;

    txtBaseCurve* GetBaseCurve() const { return m_baseCurve; }
    bool HasTransform() const { return m_hasTransform; }
    const geMatrix3& GetTransform() const { return m_transform; }
    const geMatrix3& GetInverseTransform() const { return m_inverse; }
    int GetJustification() const { return m_justification; }
    bool GetRotateCharacters() const { return m_rotateCharacters != 0; }
    bool IsVertical() const { return m_vertical; }
    bool FollowsContour() const { return m_followsContour; }
    int GetCurveAlignment() const { return m_curveAlignment; }
    const UUID& GetCurveSourceId() const { return m_curveSourceId; }
    int32_t GetCurveSourceModificationCount() const { return m_curveSourceModCount; }

    // --- drawing-object operations ---------------------------------------------------------------------------
    void Serialize(fwArchive& ar) override;
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    bool HitTest(vCursorHitQuery* query) override;
    bool HitTestBox(const geBox2& box, bool touching, vcCadView* view) override;
    bool AddContourCopy(vdContourGroup* group, double tolerance, bool* flag) override;
    void CalculateBoundingBox() override;

    bool AddCharacterContours(vdContourGroupList* groups) const;
    // A new owning list of one-line blocks, one per line with words; null when there is none.
    vcCadObjectList* SplitIntoLines() const;

    // --- text cursor and spacing edits -----------------------------------------------------------------------
    bool HitTestText(const gePoint2& p, txtTextHit* hit);
    bool AdjustSpacing(const txtTextHit* hit, bool decrease, double charStep, double lineStep);

    // --- fitting and placement -------------------------------------------------------------------------------
    // Everything but the lines back to the state of a new block.
    void ResetLayout();
    bool CreateStraightBaseCurve(const gePoint2& start, const geVector2& direction);
    // Takes the curve; null and the present curve are ignored, a curve without a contour is deleted.
    void SetBaseCurve(txtBaseCurve* curve);
    // A copy of the object's contour (reversed when asked) as the base curve; false, keeping the old curve,
    // when the contour gives none.
    bool SetBaseCurveFromContour(vcCadObject* object, bool reverse);
    // A straight base curve of that length from the first point towards the last.
    void SetBaseLength(double length);
    // Scales the base curve up to the length, keeping its start, end or middle by the justification.
    void LengthenBaseCurve(double minimum);
    // Moves the base curve's start to x = left and sets the pitch of the lines, spread over the height.
    void ArrangeLines(double left, bool spread, double available);
    double GetWidthFitScale(double width) const;
    double GetHeightFitScale(double height) const;
    double GetSpaceFillFactor(double width) const;
    double GetCharFillSpacing(double width) const;
    // Scales, spreads and fills the text into the box under the constraints.
    bool FitIntoBox(const geBox2& box, const txtConstraints& constraints);
    // Scales the first line to the height and sets the text at the point with the justification.
    bool PlaceAtPoint(double height, const gePoint2& point, int justification);
    bool SetJustification(int justification);
    bool SetRotateCharacters(int rotate);
    bool ScaleText(double spaceWidth, double spacing, double horizontal, double advance, bool checkBase);
    // Scales the text to the fraction (0.01 .. 1) of the base curve's length.
    bool FitToCurve(double fraction);
    // Lays the text along the object's contour, the first line placed against it by the alignment and gap.
    bool AttachToContour(vcCadObject* object, bool fit, double fraction, bool reverse, int alignment, double gap);

    // --- the names the curve and spacing forms use ------------------------------------------------------------
    // The justification along the curve: 0 left, 1 right, 2 centre.
    bool SetCurveJustification(int justification) { return SetJustification(justification); }
    // True: each character turns with the curve; false: the characters stay upright.
    bool SetAlignToCurve(bool align) { return SetRotateCharacters(align ? 1 : 0); }
    bool ScaleSpacing(double spaceWidth, double spacing, double horizontal, double advance, bool checkBase)
    {
        return ScaleText(spaceWidth, spacing, horizontal, advance, checkBase);
    }
    // Lays a one-line block along the curve: scaled to fill the share of its length when asked, on the other
    // side when asked, at the position (0 above, 2 on, 4 below) and distance. False, the block unchanged, for
    // a block of more or fewer than one line; false for a curve the text cannot follow (AttachToContour).
    bool WrapOnCurve(vcCadContour* curve, bool scaleToFill, double share, bool otherSide, int position,
                     double distance);

    // --- merge fields ----------------------------------------------------------------------------------------
    bool ParseVariableAt(const txtPosition& p, txtPosition* start, txtPosition* end, QString* name) const;
    txtVariable* FindNextVariable(txtPosition* p) const;
    bool CollectVariables(txtVariableList* list) const;

private:
    void Reset();
    void DeleteLines();
    // Translates the base curve (and nothing else).
    void MoveBaseCurve(double dx, double dy);
    // Drawing tolerance of the view, corrected for the transform when asked.
    double ViewTolerance(const vcCadView* view, bool forTransform) const;

    std::vector<txtLine*> m_lines;
    UUID m_curveSourceId{};
    int32_t m_curveSourceModCount = -1;
    txtBaseCurve* m_baseCurve = nullptr;
    bool m_hasTransform = false;
    geMatrix3 m_transform;
    geMatrix3 m_inverse;
    int32_t m_justification = 0;
    int32_t m_rotateCharacters = 1;
    txtArcText* m_arcText = nullptr;
    bool m_vertical = false;
    bool m_followsContour = false;
    int32_t m_curveAlignment = 0;

    friend class txtLine;
};
