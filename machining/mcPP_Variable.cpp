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
    const char* text = GetString(&changed, lineIndex);
    if (!text)
        return 0;
    if (!(changed || force || IsOutputAlways()))
        return 0;
    const size_t n = std::strlen(text);
    if (n == 0 || !file)
        return 0;
    if (std::fwrite(text, 1, n, file) != n)
        return 0;
    return int(n);
}

int mcPP_Variable::WriteToBuffer(char* buffer, int size, bool force, int lineIndex)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    bool changed = false;
    const char* text = GetString(&changed, lineIndex);
    if (!text || !(changed || force || IsOutputAlways()))
        return 0;
    const size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return int(n);
}

int mcPP_Variable::WriteToString(std::string& out, bool force, int lineIndex)
{
    bool changed = false;
    const char* text = GetString(&changed, lineIndex);
    if (!text || !(changed || force || IsOutputAlways()))
        return 0;
    const size_t n = std::strlen(text);
    out.append(text, n);
    return int(n);
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_ConstantVariable::mcPP_ConstantVariable(const char* text)
{
    if (text && *text)
        m_text = text;
    else
        m_empty = true;
}

const char* mcPP_ConstantVariable::GetString(bool* changed, int)
{
    if (changed)
        *changed = true;
    return m_empty ? nullptr : m_text.c_str();
}

bool mcPP_ConstantVariable::ContainsText(const QString& text) const
{
    if (m_empty)
        return false;
    return QString::fromUtf8(m_text.data(), qsizetype(m_text.size())).toUpper().contains(text);
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_CharVariable::mcPP_CharVariable(int code)
{
    m_text[0] = char(static_cast<unsigned char>(code));
    m_text[1] = '\0';
    m_empty = code < 1 || code > 255;
}

const char* mcPP_CharVariable::GetString(bool* changed, int)
{
    if (changed)
        *changed = true;
    return m_empty ? nullptr : m_text;
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_InstanceVariable::mcPP_InstanceVariable(mcPP_MasterVariable* master) : m_master(master)
{
    m_empty = master == nullptr;
}

const char* mcPP_InstanceVariable::GetString(bool* changed, int lineIndex)
{
    if (!m_master) {
        if (changed)
            *changed = false;
        return nullptr;
    }
    return m_master->GetString(changed, lineIndex);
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
