#pragma once
// A line of a text block: its words, the spacing of its baseline from the previous line's, the description
// of the font that made it and the scale factors applied to it so far. The line lays its characters out
// along the block's base curve; drawing, hit tests, boxes and contour copies all use that one walk.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class txtBlock;
class txtChar;
class txtCurveWalker;
class txtWord;
class vcCadView;
struct txtTextHit;
struct vCursorHitQuery;

class txtLine : public fwObject
{
    FW_DECLARE_SERIAL(txtLine)
public:
    static constexpr int32_t kVersion = 1;

    txtLine() = default;
    txtLine(txtBlock* block, double spacing, const QString& description);
    ~txtLine() override;
    txtLine(const txtLine&) = delete;
    txtLine& operator=(const txtLine&) = delete;

    txtBlock* GetBlock() const { return m_block; }
    void SetBlock(txtBlock* block) { m_block = block; }
    double GetSpacing() const { return m_spacing; }
    void SetSpacing(double spacing) { m_spacing = spacing; }
    const QString& GetDescription() const { return m_description; }
    double GetHorizontalScale() const { return m_horizontalScale; }
    double GetVerticalScale() const { return m_verticalScale; }
    double GetSpacingScale() const { return m_spacingScale; }
    double GetSpaceWidthScale() const { return m_spaceWidthScale; }

    const std::vector<txtWord*>& GetWords() const { return m_words; }
    int GetWordCount() const { return int(m_words.size()); }
    txtWord* GetWord(int index) const;
    int IndexOf(const txtWord* word) const;

    // Takes the character: into the last word when it is empty or of the same kind (space or not), else into
    // a new word. False when the word refuses it (it is then deleted).
    bool AddChar(txtChar* c);
    void TrimSpaceWords(bool atStart, bool atEnd);

    // From the left ink edge of the first character to the right ink edge of the last; 0 without words.
    double GetLength() const;
    double GetTextHeight() const;
    double GetHeight() const;
    double GetAscent() const;
    // The largest character ascent and the lowest descent; an empty line gives its text height and 0.
    void GetExtent(double* ascent, double* descent) const;
    double GetSpaceLength() const;
    int GetCharCount() const;
    bool IsBlank() const;
    QString GetText() const;

    gePoint2 GetStartPoint() const;
    gePoint2 GetEndPoint() const;
    gePoint2 GetJustifiedStartPoint(int justification) const;

    // Sets the walker where this line starts (line offset, justification); false without a usable base curve.
    bool StartWalker(txtCurveWalker& walker) const;
    // Where a glyph with its ink centre at p and the curve's left normal n is placed.
    geMatrix3 PlacementMatrix(const gePoint2& p, const geVector2& n) const;
    // The layout walk: for every character in order, its word, the character, its placement matrix (the
    // block's transform included) and the unplaced point of its ink centre. The visitor returns false to stop
    // the walk; Walk then returns false.
    using Visitor = std::function<bool(txtWord*, txtChar*, const geMatrix3&, const gePoint2&)>;
    // outer replaces the block's transform (drag images pass their matrix times it).
    bool Walk(const Visitor& visit, const geMatrix3* outer = nullptr) const;

    // Every contour polygonised at the tolerance, placed and drawn as a polyline.
    void Draw(vcCadView* view, double tolerance, const geMatrix3* outer, bool xorMode) const;
    geBox2 GetBoundingBox() const;
    virtual bool HitTestBox(const geBox2& box, bool touching, double tolerance) const;
    bool HitTest(vCursorHitQuery* query) const;
    bool HitTestText(const gePoint2& p, txtTextHit* hit) const;
    bool AdjustKerning(const txtTextHit& hit, bool decrease, double step);

    void Scale(double h, double v, double s, double w, double a);
    void AddCharSpacing(double spacing);
    void CheckBaseLength();

    void Serialize(fwArchive& ar) override;

private:
    txtBlock* m_block = nullptr;
    std::vector<txtWord*> m_words;
    double m_spacing = 0.0;
    QString m_description;
    double m_horizontalScale = 1.0;
    double m_verticalScale = 1.0;
    double m_spacingScale = 1.0;
    double m_spaceWidthScale = 1.0;
};
