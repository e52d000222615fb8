/*
 * Holds the master variables that template pieces refer to, and turns their values into output
 * text. Masters enter a shared registry when constructed and leave it when destroyed; lookups by
 * name search that list. A numeric master is set up by a bracketed format text, which supplies its
 * template name, output rule, prefix, number layout and scale. Its formatted text is cached, and
 * stale marks tell when the number or the prefix must be written again. A string master keeps the
 * raw text beside the processed lines, so that changed substitutions can be applied afresh.
 */
#include "machining/mcPP_MasterVariable.h"

#include "util/utNumberScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// A function-local static is built on first use, so masters constructed during static
// initialisation find a working list. The pointers are not owned.
std::vector<mcPP_MasterVariable*>& Registry()
{
    static std::vector<mcPP_MasterVariable*> s_registry;
    return s_registry;
}

mcConfigPostProcessor*& CurrentPostProcessor()
{
    static mcConfigPostProcessor* s_current = nullptr;
    return s_current;
}

// Folds only the ASCII letters a to z, whatever the locale; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

const std::vector<mcPP_MasterVariable*>& mcPP_GetMasterVariables()
{
    return Registry();
}

// Only empties the list; the masters live on and can still be destroyed later, when their
// destructor finds nothing to remove.
void mcPP_ClearMasterVariables()
{
    Registry().clear();
}

// The first match in registration order wins. Registration checks long names only, so two masters
// may share a template name and the later one is then not found here.
mcPP_MasterVariable* FindPPMasterVariable(const char* templateName)
{
    if (!templateName)
        return nullptr;
    for (mcPP_MasterVariable* v : Registry())
        if (EqualNoCase(v->GetTemplateName(), templateName))
            return v;
    return nullptr;
}

mcPP_MasterVariable* FindPPMasterVariableByLongName(const char* longName)
{
    if (!longName)
        return nullptr;
    for (mcPP_MasterVariable* v : Registry())
        if (EqualNoCase(v->GetLongName(), longName))
            return v;
    return nullptr;
}

mcConfigPostProcessor* mcPP_GetCurrentPostProcessor()
{
    return CurrentPostProcessor();
}

void mcPP_SetCurrentPostProcessor(mcConfigPostProcessor* pp)
{
    CurrentPostProcessor() = pp;
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_MasterVariable::mcPP_MasterVariable(const char* longName, const char* templateName, bool numeric)
    : m_longName(longName ? longName : ""), m_templateName(templateName ? templateName : ""), m_numeric(numeric)
{
    // The first master with a given long name keeps the entry; a later one with the same name, in
    // any case, exists but cannot be found through the registry.
    if (!FindPPMasterVariableByLongName(m_longName.c_str()))
        Registry().push_back(this);
}

mcPP_MasterVariable::~mcPP_MasterVariable()
{
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_MasterNumericVariable::mcPP_MasterNumericVariable(const char* longName, const char* defaultFormat)
    : mcPP_MasterVariable(longName, nullptr, true)
{
    // The base constructor has already registered this object. When the exception leaves, the base
    // destructor runs and takes the pointer out again, so the registry keeps no dangling entry.
    if (const char* error = SetFormat(defaultFormat))
        throw std::invalid_argument(std::string(longName ? longName : "") + ": " + error);
}

// "[G|A|G|5.3|2]" splits into name "G", flag A, prefix "G", number "5.3" and scale 2. The checks
// all run before the first member is assigned, so a text they refuse leaves the former format in
// force. The result is null on success, otherwise a literal message that the caller need not free.
const char* mcPP_MasterNumericVariable::SetFormat(const char* format)
{
    if (!format || format[0] != '[')
        return "Format Error: No opening [";
    const std::string_view text(format);
    // The first closing bracket ends the format, so a prefix cannot contain one, and text after it
    // is ignored.
    const size_t close = text.find(']', 1);
    if (close == std::string_view::npos)
        return "Format Error: No closing ]";
    const std::string_view inner = text.substr(1, close - 1);
    const size_t bar1 = inner.find('|');
    if (bar1 == std::string_view::npos)
        return "Format Error: No | found";
    const std::string_view name = inner.substr(0, bar1);
    if (name.empty())
        return "Format Error: Invalid name for variable";
    // The zero character stands for a missing flag and falls through to the error below.
    const char flag = bar1 + 1 < inner.size() ? inner[bar1 + 1] : '\0';
    bool always;
    if (flag == 'A' || flag == 'a' || flag == '@')
        always = true;
    else if (flag == 'C' || flag == 'c' || flag == '#')
        always = false;
    else
        return "Format Error: Output Always/Changed flag should be A or C";
    if (bar1 + 2 >= inner.size() || inner[bar1 + 2] != '|')
        return "Format Error: | does not immediately follow Output Always/Changed flag";
    // The search starts right after the bar that follows the flag, so an empty prefix is allowed:
    // in "G|A||5.3" this bar is found at once.
    const size_t bar3 = inner.find('|', bar1 + 3);
    if (bar3 == std::string_view::npos)
        return "Format Error: no | found to terminate prefix";
    const std::string_view prefix = inner.substr(bar1 + 3, bar3 - bar1 - 3);
    std::string_view number = inner.substr(bar3 + 1);
    std::string_view scaleText;
    const size_t bar4 = number.find('|');
    if (bar4 != std::string_view::npos) {
        scaleText = number.substr(bar4 + 1);
        number = number.substr(0, bar4);
    }
    double scale = 1.0;
    if (!scaleText.empty()) {
        size_t used = 0;
        double v = 0.0;
        // Zero is refused because it would turn every value into zero; infinities and NaN are
        // refused as well.
        if (!utScanDouble(scaleText, v, &used) || !std::isfinite(v) || v == 0.0)
            return "Format Error: invalid scale factor";
        // Blanks after the scale are accepted, but other leftovers are an error: "2 " passes and
        // "2x" does not.
        while (used < scaleText.size() && (scaleText[used] == ' ' || scaleText[used] == '\t'))
            ++used;
        if (used != scaleText.size())
            return "Format Error: invalid scale factor";
        scale = v;
    }
    mcPP_NumberFormat parsed;
    if (!mcPP_NumberFormat::Parse(number, parsed))
        return "Format Error: invalid number format";
    try {
        std::string conversion = "%";
        // The number text goes between "%" and "f", with its first comma made a point, so "5,3"
        // gives "%5.3f". m_numberText keeps the original spelling for GetFormatText.
        conversion.append(number);
        const size_t comma = conversion.find(',');
        if (comma != std::string::npos)
            conversion[comma] = '.';
        conversion += 'f';
        m_templateName.assign(name);
        m_always = always;
        if (prefix.empty())
            m_prefix.reset();
        else
            m_prefix.emplace(prefix);
        m_conversion = std::move(conversion);
        m_numberText.assign(number);
        m_number = parsed;
        m_scale = scale;
        // Both marks are needed: the number must be formatted again, and the buffer still begins
        // with the old prefix.
        m_textStale = true;
        m_textPrefixed = false;
    } catch (const std::bad_alloc&) {
        return "Format Error: memory allocation failed";
    }
    return nullptr;
}

// Puts the stored parts back into the form SetFormat reads. A scale of 1 is left out, as SetFormat
// assumes it when the field is absent; to_chars gives the shortest digits that read back as the
// same double.
std::string mcPP_MasterNumericVariable::GetFormatText() const
{
    std::string s;
    s.reserve(32 + m_templateName.size() + (m_prefix ? m_prefix->size() : 0));
    s.push_back('[');
    s.append(m_templateName);
    s.append(m_always ? "|A|" : "|C|");
    if (m_prefix)
        s.append(*m_prefix);
    s.push_back('|');
    s.append(m_numberText);
    if (m_scale != 1.0) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, m_scale);
        s.push_back('|');
        s.append(buf, size_t(r.ptr - buf));
    }
    s.push_back(']');
    return s;
}

void mcPP_MasterNumericVariable::FormatValue()
{
    // The buffer keeps the prefix from one number to the next, with room after it for the number and a
    // terminating zero.
    const size_t keep = m_prefix ? m_prefix->size() : 0;
    if (!m_textPrefixed) {
        m_text.assign(m_prefix ? *m_prefix : std::string());
        m_textPrefixed = true;
    }
    const size_t room = keep + size_t(mcPP_NumberFormat::kMaxFastLength) + 1;
    // The buffer can be shorter than this after a prefix change or after the exact path below,
    // which cuts it to fit its own text.
    if (m_text.size() < room)
        m_text.resize(room);
    ++m_textSerial;
    double x = m_scale * m_value;
    // A scaled value beyond the limit in either direction is written as zero.
    if (x > kLargestValue || x < -kLargestValue)
        x = 0.0;
    // Write puts the number straight after the prefix and returns its end. A null result means it
    // gave none, and the text is then cut back to the prefix and the number appended by the slower
    // exact way.
    if (char* end = m_number.Write(x, m_text.data() + keep)) {
        *end = '\0';
        m_textLength = size_t(end - m_text.data());
    } else {
        m_text.resize(keep);
        m_number.AppendExact(x, m_text);
        m_textLength = m_text.size();
    }
    m_textStale = false;
}

// Marks the value as changed even if it is the same as before, so the next write outputs it, and
// formats it at once.
void mcPP_MasterNumericVariable::ForceOutput()
{
    m_changed = true;
    FormatValue();
}

// Reading the value consumes the changed mark; PeekValue reads both and leaves the mark alone.
double mcPP_MasterNumericVariable::GetValue()
{
    m_changed = false;
    return m_value;
}

double mcPP_MasterNumericVariable::PeekValue(bool* changed) const
{
    if (changed)
        *changed = m_changed;
    return m_value;
}

// Null and an empty string both remove the prefix. Marking the text stale would not be enough,
// since FormatValue keeps the buffer's first characters until m_textPrefixed is cleared.
void mcPP_MasterNumericVariable::SetPrefix(const char* prefix)
{
    if (prefix && *prefix)
        m_prefix.emplace(prefix);
    else
        m_prefix.reset();
    m_textStale = true;
    m_textPrefixed = false;
}

// ---------------------------------------------------------------------------------------------------------------

mcPP_MasterStringVariable::mcPP_MasterStringVariable(const char* longName, const char* templateName, bool multiLine)
    : mcPP_MasterVariable(longName, templateName, false), m_multiLine(multiLine)
{
    m_always = true;
}

std::string_view mcPP_MasterStringVariable::GetText(bool* changed, int lineIndex)
{
    // An index past the last line gives empty text and reports no change, and the changed mark
    // stays set for a later read of a line that exists.
    if (lineIndex < 0 || lineIndex >= int(m_lines.size())) {
        if (changed)
            *changed = false;
        return "";
    }
    if (changed)
        *changed = m_changed;
    m_changed = false;
    return m_lines[size_t(lineIndex)];
}

void mcPP_MasterStringVariable::SetText(const char* text)
{
    m_lines.clear();
    std::string value = text ? text : "";
    m_raw = value;
    if (m_substitutions) {
        const std::string& pairs = *m_substitutions;
        // Pairs are applied one after another to the whole text, each to the result of the one
        // before: with "abbc" an 'a' becomes 'b' and then 'c'.
        for (size_t p = 0; p + 1 < pairs.size(); p += 2)
            std::replace(value.begin(), value.end(), pairs[p], pairs[p + 1]);
    }
    if (!m_multiLine) {
        m_lines.push_back(std::move(value));
        return;
    }
    size_t start = 0;
    // Each piece ends at a line feed or at the end of the text and is cut at its first carriage
    // return. "a\r\n\r\nb" therefore gives the two lines "a" and "b".
    while (start <= value.size()) {
        size_t end = value.find('\n', start);
        if (end == std::string::npos)
            end = value.size();
        std::string piece = value.substr(start, end - start);
        const size_t cr = piece.find('\r');
        if (cr != std::string::npos)
            piece.resize(cr);
        // An empty line (also one of a carriage return alone) is left out.
        if (!piece.empty())
            m_lines.push_back(std::move(piece));
        start = end + 1;
    }
    // Keeps at least one line, so that index 0 stays valid for an empty text.
    if (m_lines.empty())
        m_lines.emplace_back();
    m_changed = true;
}

// The text holds from/to characters side by side, so an odd length is refused and the former pairs
// stay. Null or empty removes them.
bool mcPP_MasterStringVariable::SetSubstitutions(const char* pairs)
{
    const std::string_view p = pairs ? pairs : "";
    if (p.size() % 2 != 0)
        return false;
    if (p.empty())
        m_substitutions.reset();
    else
        m_substitutions.emplace(p);
    if (m_raw) {
        // A copy is needed because SetText assigns m_raw while its argument is still in use.
        // Starting from the raw text keeps the former substitutions out of the new result.
        const std::string raw = *m_raw;
        SetText(raw.c_str());
    }
    return true;
}
