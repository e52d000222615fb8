#pragma once
// A template line of a post-processor section (an ordered list of pieces) and a section (a named list of
// lines). A line is written once for each line of its longest multi-line text.

#include "machining/mcPP_Variable.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class mcPP_MasterNumericVariable;

// Text gathered for one write: the pieces of many lines, appended without a library call for the short ones.
class mcPP_TextBuffer
{
public:
    void Append(const char* text, size_t n)
    {
        if (n > m_capacity - m_size)
            Grow(n);
        char* d = m_data.get() + m_size;
        m_size += n;
        if (n > 16) {
            std::memcpy(d, text, n);
        } else if (n >= 8) {
            std::memcpy(d, text, 8);
            std::memcpy(d + n - 8, text + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(d, text, 4);
            std::memcpy(d + n - 4, text + n - 4, 4);
        } else if (n > 0) {
            d[0] = text[0];
            d[n / 2] = text[n / 2];
            d[n - 1] = text[n - 1];
        }
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    const char* data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }

private:
    // Room for n more characters at least (doubling, so that appends take constant time).
    void Grow(size_t n);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class mcPP_Line
{
public:
    mcPP_Line();
    ~mcPP_Line();
    mcPP_Line(const mcPP_Line&) = delete;
    mcPP_Line& operator=(const mcPP_Line&) = delete;

    // Appends a piece, taking ownership (null is ignored).
    void AddVariable(mcPP_Variable* piece);

    // Writes every piece in order; the sum of the bytes written.
    int Write(FILE* file, bool force, int lineIndex);
    // Writes every piece into the buffer one after the other, each with the room left; the total length.
    int WriteToBuffer(char* buffer, int size, bool force, int lineIndex);
    // Appends every piece to a text; the number of characters appended.
    int WriteToString(std::string& out, bool force, int lineIndex);
    int WriteToString(mcPP_TextBuffer& out, bool force, int lineIndex);

    // How many times the line is written: the most lines of any of its pieces, at least 1 (kept once worked out
    // when no piece is multi-line).
    int GetNumLines();
    // The text after "<!>" when the first piece is constant text beginning with it; otherwise null.
    const char* GetScriptText() const;

    int GetPieceCount() const { return int(m_pieces.size()); }
    mcPP_Variable* GetPiece(int index) const { return m_pieces[size_t(index)].get(); }

private:
    // How the line is written: runs of constant text and characters joined, numeric variables written by their
    // masters, other pieces through their own rule. Made on the first write after a piece was added.
    struct Step
    {
        enum Kind
        {
            kText,    // m_joined from `offset`, `size` bytes
            kNumeric, // `numeric`
            kPiece,   // `piece`
        } kind;
        size_t offset = 0;
        size_t size = 0;
        mcPP_MasterNumericVariable* numeric = nullptr;
        mcPP_Variable* piece = nullptr;
    };
    void MakeSteps();
    template <class Out> int WriteSteps(Out& out, bool force, int lineIndex);

    std::vector<std::unique_ptr<mcPP_Variable>> m_pieces;
    int m_numLines = -1;
    std::vector<Step> m_steps;
    std::string m_joined;
    bool m_stepsMade = false;
};

class mcPP_Paragraph
{
public:
    explicit mcPP_Paragraph(const char* name);
    ~mcPP_Paragraph();
    mcPP_Paragraph(const mcPP_Paragraph&) = delete;
    mcPP_Paragraph& operator=(const mcPP_Paragraph&) = delete;

    // Appends a line, taking ownership (null is ignored).
    void AddLine(mcPP_Line* line);

    const char* GetName() const { return m_name.c_str(); }
    int GetLineCount() const { return int(m_lines.size()); }
    mcPP_Line* GetLine(int index) const { return m_lines[size_t(index)].get(); }

private:
    std::string m_name;
    std::vector<std::unique_ptr<mcPP_Line>> m_lines;
};
