/*
 * Gives template line pieces their text and puts it out under one rule shared by the three
 * writers. Each writer calls the virtual GetText once, then drops the text if the piece has none,
 * or if it is neither changed, forced nor always written. Asking a numeric master variable for its
 * text also clears its changed flag, so a writer call uses up the change even when nothing reaches
 * the output.
 */
#include "machining/mcPP_Variable.h"

#include "machining/mcPP_MasterVariable.h"

#include <algorithm>
#include <cstring>

mcPP_Variable::~mcPP_Variable() = default;

bool mcPP_Variable::ContainsText(const QString&) const
{
    return false;
}

int mcPP_Variable::Write(FILE* file, bool force, int lineIndex)
{
    bool changed = false;
    const std::string_view text = GetText(&changed, lineIndex);
    if (!text.data() || !(changed || force || IsOutputAlways()))
        return 0;
    // Comes after GetText, so a null file still uses up the change.
    if (text.empty() || !file)
        return 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return 0;
    return int(text.size());
}

int mcPP_Variable::WriteToBuffer(char* buffer, int size, bool force, int lineIndex)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    bool changed = false;
    const std::string_view text = GetText(&changed, lineIndex);
    if (!text.data() || !(changed || force || IsOutputAlways()))
        return 0;
    // Text that does not fit is cut: with size 4, "G01X" leaves "G01" and the result is 3.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

int mcPP_Variable::WriteToString(std::string& out, bool force, int lineIndex)
{
    bool changed = false;
    const std::string_view text = GetText(&changed, lineIndex);
    if (!text.data() || !(changed || force || IsOutputAlways()))
        return 0;
    out.append(text);
    return int(text.size());
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_ConstantVariable::mcPP_ConstantVariable(const char* text)
{
    if (text && *text)
        m_text = text;
    else
        m_empty = true;
}

std::string_view mcPP_ConstantVariable::GetText(bool* changed, int)
{
    if (changed)
        *changed = true;
    // An empty view made this way has null data, which is how the writers recognise a piece
    // without text.
    return m_empty ? std::string_view() : std::string_view(m_text);
}

bool mcPP_ConstantVariable::ContainsText(const QString& text) const
{
    if (m_empty)
        return false;
    // Only the piece's own text is put in capitals, so the caller must pass capitals: "g01" is not
    // found in "G01".
    return QString::fromUtf8(m_text.data(), qsizetype(m_text.size())).toUpper().contains(text);
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_CharVariable::mcPP_CharVariable(int code)
{
    m_text[0] = char(static_cast<unsigned char>(code));
    m_text[1] = '\0';
    // The cast above wraps, so 256 would be stored as 0; the range is therefore tested on the code
    // itself.
    m_empty = code < 1 || code > 255;
}

std::string_view mcPP_CharVariable::GetText(bool* changed, int)
{
    if (changed)
        *changed = true;
    return m_empty ? std::string_view() : std::string_view(m_text, 1);
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_InstanceVariable::mcPP_InstanceVariable(mcPP_MasterVariable* master) : m_master(master)
{
    m_empty = master == nullptr;
}

std::string_view mcPP_InstanceVariable::GetText(bool* changed, int lineIndex)
{
    if (!m_master) {
        if (changed)
            *changed = false;
        return std::string_view();
    }
    // The changed flag belongs to the master, so of two uses of one numeric variable in a line,
    // the first takes the change and the second sees none.
    return m_master->GetText(changed, lineIndex);
}

bool mcPP_InstanceVariable::IsOutputAlways() const
{
    return m_master ? m_master->IsOutputAlways() : true;
}

int mcPP_InstanceVariable::GetNumLines()
{
    return m_master ? m_master->GetNumLines() : 1;
}

bool mcPP_InstanceVariable::IsMultiLine() const
{
    return m_master ? m_master->IsMultiLine() : false;
}
