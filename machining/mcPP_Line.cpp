#include "machining/mcPP_Line.h"

#include <algorithm>
#include <cstring>

mcPP_Line::mcPP_Line() = default;
mcPP_Line::~mcPP_Line() = default;

void mcPP_Line::AddVariable(mcPP_Variable* piece)
{
    if (piece) {
        m_pieces.emplace_back(piece);
        m_numLines = -1;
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
    buffer[0] = '\0';
    int total = 0;
    for (auto& p : m_pieces)
        total += p->WriteToBuffer(buffer + total, size - total, force, lineIndex);
    return total;
}

int mcPP_Line::WriteToString(std::string& out, bool force, int lineIndex)
{
    int total = 0;
    for (auto& p : m_pieces)
        total += p->WriteToString(out, force, lineIndex);
    return total;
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
    if (!multi)
        m_numLines = count;
    return count;
}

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
