#pragma once
// A word of a text line: a run of space characters (a space word) or a run of other characters. The word owns
// its characters.

#include "platform/fw/fwObject.h"

#include <cstdint>
#include <vector>

class txtChar;

class txtWord : public fwObject
{
    FW_DECLARE_SERIAL(txtWord)
public:
    static constexpr int32_t kVersion = 1;

    txtWord() = default;
    ~txtWord() override;
    txtWord(const txtWord&) = delete;
    txtWord& operator=(const txtWord&) = delete;

    // Takes the character. Refuses (deleting it) a character without an outline, a space for a word of other
    // characters and any other character for a space word.
    bool AddChar(txtChar* c);
    // Not empty, and every character a space (32).
    bool IsSpace() const;
    bool IsEmpty() const { return m_chars.empty(); }
    int GetCharCount() const { return int(m_chars.size()); }
    // Null for an index out of range.
    txtChar* GetChar(int index) const;
    const std::vector<txtChar*>& GetChars() const { return m_chars; }
    int IndexOf(const txtChar* c) const;

    // The sum of advance + extra spacing over the characters.
    double GetLength() const;
    // The largest character height and top; 0 for an empty word.
    double GetHeight() const;
    double GetTop() const;

    void Scale(double h, double v, double s, double w, double a);
    void AddCharSpacing(double spacing);

    void Serialize(fwArchive& ar) override;

private:
    std::vector<txtChar*> m_chars;
};
