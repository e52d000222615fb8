#pragma once
// The address of one character inside a text block: line, word and character index, zero-based; -1 when
// unset. A position with a negative index is invalid.

#include <cstdint>

class fwArchive;

struct txtPosition
{
    static constexpr int32_t kVersion = 1;

    int32_t line = -1;
    int32_t word = -1;
    int32_t character = -1;

    txtPosition() = default;
    txtPosition(int32_t lineIndex, int32_t wordIndex, int32_t charIndex)
        : line(lineIndex), word(wordIndex), character(charIndex)
    {
    }

    bool IsValid() const { return line >= 0 && word >= 0 && character >= 0; }
    void SetInvalid() { line = word = character = -1; }
    bool operator==(const txtPosition&) const = default;

    void Serialize(fwArchive& ar);
};
