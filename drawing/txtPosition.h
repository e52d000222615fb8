#pragma once
// The address of one character inside a text block: line, word and character index, zero-based; -1 when
// unset. A position with a negative index is invalid.

#include <cstdint>

class fwArchive;
class txtBlock;
class txtChar;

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

    // The first character of the first line with words, when that line's first word has characters; otherwise
    // the position is unset and false returned.
    bool SetToFirst(const txtBlock* block);
    // The next character of the word, of the next word or of the next line with words; false (unchanged) at
    // the end of the text or for an invalid position.
    bool Next(const txtBlock* block);
    txtChar* GetChar(const txtBlock* block) const;
    // Both valid, and the same position or the same line.
    bool IsSameLine(const txtPosition& other) const;

    void Serialize(fwArchive& ar);
};
