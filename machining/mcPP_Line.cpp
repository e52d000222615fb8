/*
 * Turns template lines into output text. A line owns an ordered list of pieces and can write them
 * to a file, a fixed buffer or a growing text. The first two ask every piece in turn; the growing
 * text goes through a compiled list of steps, built on the first such write and dropped when a
 * piece is added. The steps join neighbouring fixed text and call numeric masters directly, which
 * avoids a temporary string for each piece.
 */
#include "machining/mcPP_Line.h"

#include "machining/mcPP_MasterVariable.h"

#include <algorithm>
#include <cstring>

// Capacity runs 0, 256, 768 for short appends, while a first append of 1000 characters gets
// exactly 1000. The old block is freed here, before Append copies, so the appended text must not
// lie in this buffer.
void mcPP_TextBuffer::Grow(size_t n)
{
    const size_t capacity = std::max(m_size + n, 2 * m_capacity + 256);
    auto data = std::make_unique<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

mcPP_Line::mcPP_Line() = default;
mcPP_Line::~mcPP_Line() = default;

// A new piece can change both the line count and the steps, so both cached results are discarded.
void mcPP_Line::AddVariable(mcPP_Variable* piece)
{
    if (piece) {
        m_pieces.emplace_back(piece);
        m_numLines = -1;
        m_stepsMade = false;
    }
}

int mcPP_Line::Write(FILE* file, bool force, int lineIndex)
{
    int total = 0;
    for (auto& p : m_pieces)
        total += p->Write(file, force, lineIndex);
    return total;
}

int mcPP_Line::WriteToBuffer(char* buffer, int size, bool force, int lineIndex)
{
    if (!buffer || size <= 0)
        return 0;
    // Makes the result an empty string even when the line has no pieces.
    buffer[0] = '\0';
    int total = 0;
    for (auto& p : m_pieces)
        total += p->WriteToBuffer(buffer + total, size - total, force, lineIndex);
    return total;
}

// Pieces "G", "1", a numeric variable and " " give the joined text "G1 " and three steps: text (0,
// 2), numeric, text (2, 1). Fixed text and master pointers are captured here, so a later change to
// a piece's text or master is not seen until AddVariable discards the steps.
void mcPP_Line::MakeSteps()
{
    m_steps.clear();
    m_joined.clear();
    for (auto& p : m_pieces) {
        mcPP_Variable* piece = p.get();
        const bool fixed = piece->IsConstant() || dynamic_cast<mcPP_CharVariable*>(piece) != nullptr;
        if (fixed) {
            // Constant text and characters are always written as they stand; an empty one gives nothing.
            const std::string_view text = piece->GetText(nullptr, 0);
            if (text.empty())
                continue;
            // A new text step starts only after a step of another kind. It holds an offset rather
            // than a pointer, because m_joined may move as it grows.
            if (m_steps.empty() || m_steps.back().kind != Step::kText)
                m_steps.push_back({Step::kText, m_joined.size(), 0, nullptr, nullptr});
            m_joined.append(text);
            m_steps.back().size += text.size();
            continue;
        }
        auto* instance = dynamic_cast<mcPP_InstanceVariable*>(piece);
        mcPP_MasterVariable* master = instance ? instance->GetMaster() : nullptr;
        // The cast is valid only while every master that reports itself numeric derives from
        // mcPP_MasterNumericVariable.
        if (master && master->IsNumeric())
            m_steps.push_back({Step::kNumeric, 0, 0, static_cast<mcPP_MasterNumericVariable*>(master), nullptr});
        else
            m_steps.push_back({Step::kPiece, 0, 0, nullptr, piece});
    }
    m_stepsMade = true;
}

namespace {

// mcPP_TextBuffer's calls for a std::string.
struct StringOut
{
    std::string& text;
    void Append(std::string_view piece) { text.append(piece); }
    size_t size() const { return text.size(); }
};

} // namespace

template <class Out> int mcPP_Line::WriteSteps(Out& out, bool force, int lineIndex)
{
    if (!m_stepsMade)
        MakeSteps();
    const size_t start = out.size();
    for (const Step& s : m_steps) {
        switch (s.kind) {
        case Step::kText:
            out.Append(std::string_view(m_joined).substr(s.offset, s.size));
            break;
        case Step::kNumeric: {
            // The rule of mcPP_Variable::WriteToString, with the master's own calls.
            bool changed = false;
            // The text must be fetched before the test, since this call is what sets the changed
            // flag.
            const std::string_view text = s.numeric->GetText(&changed, lineIndex);
            if (changed || force || s.numeric->IsOutputAlways())
                out.Append(text);
            break;
        }
        case Step::kPiece: {
            std::string text;
            s.piece->WriteToString(text, force, lineIndex);
            out.Append(text);
            break;
        }
        }
    }
    return int(out.size() - start);
}

int mcPP_Line::WriteToString(std::string& out, bool force, int lineIndex)
{
    StringOut text{out};
    return WriteSteps(text, force, lineIndex);
}

int mcPP_Line::WriteToString(mcPP_TextBuffer& out, bool force, int lineIndex)
{
    return WriteSteps(out, force, lineIndex);
}

int mcPP_Line::GetNumLines()
{
    if (m_numLines >= 1)
        return m_numLines;
    int count = 1;
    bool multi = false;
    for (auto& p : m_pieces) {
        count = std::max(count, p->GetNumLines());
        multi = multi || p->IsMultiLine();
    }
    // A multi-line piece can get a different text between writes, so a count that involves one is
    // worked out anew on each call.
    if (!multi)
        m_numLines = count;
    return count;
}

// "<!>abc" gives "abc", and "<!>" alone gives an empty string rather than null. The pointer leads
// into the piece's own string, so it lasts only as long as that string is unchanged.
const char* mcPP_Line::GetScriptText() const
{
    if (m_pieces.empty() || !m_pieces.front()->IsConstant())
        return nullptr;
    const auto* c = static_cast<const mcPP_ConstantVariable*>(m_pieces.front().get());
    if (c->IsEmpty() || c->GetText().compare(0, 3, "<!>") != 0)
        return nullptr;
    return c->GetText().c_str() + 3;
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_Paragraph::mcPP_Paragraph(const char* name) : m_name(name ? name : "") {}
mcPP_Paragraph::~mcPP_Paragraph() = default;

void mcPP_Paragraph::AddLine(mcPP_Line* line)
{
    if (line)
        m_lines.emplace_back(line);
}
