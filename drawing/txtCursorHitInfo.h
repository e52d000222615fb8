#pragma once
// What a hit on a text outline leaves behind (the block is the hit object), and the record of the text
// cursor's hit that tells the kerning tool which character, word or line gap lies under the mouse.

#include "drawing/vCursorHitInfo.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"

class txtBlock;
class txtChar;
class txtLine;
class txtWord;
class vdContour;
class vdSpan;

class txtCursorHitInfo : public vCursorHitInfo
{
    FW_DECLARE_DYNAMIC(txtCursorHitInfo)
public:
    txtCursorHitInfo() = default;
    txtCursorHitInfo(int32_t kind, txtChar* character, const gePoint2& point, double distanceSquared)
        : vCursorHitInfo(kind, nullptr, point, distanceSquared), m_char(character)
    {
    }
    ~txtCursorHitInfo() override;

    txtChar* m_char = nullptr;
    txtWord* m_word = nullptr;
    txtLine* m_line = nullptr;
    const vdContour* m_contour = nullptr;
    double m_parameter = 0.0;
    const vdSpan* m_span = nullptr;
    geMatrix3 m_matrix = IdentityMatrix2D();
};

struct txtTextHit
{
    enum Kind
    {
        kNothing = 0,
        kLineGap = 1,
        kSpace = 2,
        kCharacter = 3
    };

    void Clear() { *this = txtTextHit(); }

    int kind = kNothing;
    txtBlock* block = nullptr;
    txtLine* line = nullptr;
    txtWord* word = nullptr;
    txtChar* character = nullptr;
    bool leftHalf = false;
};
