#pragma once
// The named variables of a post-processor (master variables), their numeric and text kinds, and the process-wide
// registry that holds the master variables of the one post-processor that exists at a time.
//
// A master variable has a long name (used by VAR statements) and a template name (used in "[...]" references
// and by scripts). Numeric variables are written with a format ("[X|A||1.3]": template name, A always or C when
// changed, prefix, number format, optional scale); text variables are always written and may hold several lines.

#include "machining/mcPP_NumberFormat.h"
#include "machining/mcPP_Variable.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

class mcConfigPostProcessor;

class mcPP_MasterVariable : public mcPP_Variable
{
public:
    // Enters the variable in the registry (unless a variable of that long name is there already).
    mcPP_MasterVariable(const char* longName, const char* templateName, bool numeric);
    // Takes the variable out of the registry.
    ~mcPP_MasterVariable() override;
    mcPP_MasterVariable(const mcPP_MasterVariable&) = delete;
    mcPP_MasterVariable& operator=(const mcPP_MasterVariable&) = delete;

    bool IsOutputAlways() const override { return m_always; }
    // The next line that uses the variable writes it.
    virtual void ForceOutput() { m_changed = true; }

    const char* GetLongName() const { return m_longName.c_str(); }
    const char* GetTemplateName() const { return m_templateName.c_str(); }
    bool IsNumeric() const { return m_numeric; }
    bool IsChanged() const { return m_changed; }

protected:
    std::string m_longName;
    std::string m_templateName;
    bool m_numeric;
    bool m_changed = false;
    bool m_always = true;
};

class mcPP_MasterNumericVariable final : public mcPP_MasterVariable
{
public:
    // The value before the first one set: any first value counts as a change.
    static constexpr double kInitialValue = 987654321.0;
    // Values beyond +-1e30 print as 0.
    static constexpr double kLargestValue = 1e30;

    // `defaultFormat` must be a valid format (it gives the template name); an invalid one throws
    // std::invalid_argument.
    mcPP_MasterNumericVariable(const char* longName, const char* defaultFormat);

    // The text for every line index: formatted anew when the value changed; clears the changed flag.
    std::string_view GetText(bool* changed, int) override
    {
        if (changed)
            *changed = m_changed;
        // A changed value is formatted anew unless its text was formatted since (a peek before the write).
        if (m_changed && m_textStale)
            FormatValue();
        m_changed = false;
        return std::string_view(m_text.data(), m_textLength);
    }
    // Also formats the text anew.
    void ForceOutput() override;

    // Parses a variable format and, when valid, takes its template name, flag, prefix, number format and scale;
    // null on success, else the error text (nothing changes then).
    const char* SetFormat(const char* format);
    // Stores the value; the changed flag becomes true unless the value is the old one exactly. Returns the
    // changed flag.
    bool SetValue(double value)
    {
        if (value != m_value)
            m_changed = true;
        // The text is a function of the value's bits (and of the settings, which mark it themselves): the same
        // bits again, as a modal axis gets on most moves, keep it. A minus zero after a zero is other bits.
        if (std::memcmp(&value, &m_value, sizeof value) != 0)
            m_textStale = true;
        m_value = value;
        if (m_always && m_textLength == 0)
            FormatValue();
        return m_changed;
    }
    // The value; clears the changed flag.
    double GetValue();
    // The value and the changed flag, leaving the flag alone.
    double PeekValue(bool* changed = nullptr) const;
    // The text (formatted anew when the value changed) without clearing the changed flag.
    const char* PeekString(bool* changed) { return PeekText(changed).data(); }
    std::string_view PeekText(bool* changed)
    {
        if (changed)
            *changed = m_changed;
        if (m_changed && m_textStale)
            FormatValue();
        return std::string_view(m_text.data(), m_textLength);
    }
    const char* PeekStringValue() { return PeekString(nullptr); }
    // Replaces the prefix; null or an empty text means none.
    void SetPrefix(const char* prefix);

    const char* GetPrefix() const { return m_prefix ? m_prefix->c_str() : nullptr; }
    const char* GetConversion() const { return m_conversion.c_str(); }
    bool HasComma() const { return m_number.comma; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale)
    {
        m_scale = scale;
        m_textStale = true;
    }

    // Counts the times the text was formatted: while it stays the same, so does the text.
    uint64_t GetTextSerial() const { return m_textSerial; }

    // The format text of the current settings ("[X|A||1.3]").
    std::string GetFormatText() const;

private:
    void FormatValue();

    double m_value = kInitialValue;
    std::string m_text;          // the prefix followed by the formatted number, its first m_textLength characters
    size_t m_textLength = 0;     // followed by a zero
    bool m_textStale = true;     // the value, prefix, scale or format changed since the text was formatted
    bool m_textPrefixed = false; // the text begins with the current prefix
    uint64_t m_textSerial = 0;
    std::optional<std::string> m_prefix;
    std::string m_conversion; // "%" + number format + "f", for display
    std::string m_numberText; // the number format as written
    mcPP_NumberFormat m_number;
    double m_scale = 1.0;
};

class mcPP_MasterStringVariable : public mcPP_MasterVariable
{
public:
    mcPP_MasterStringVariable(const char* longName, const char* templateName, bool multiLine);

    // The line of that index (the empty text outside the lines, leaving the changed flag); reports and clears
    // the changed flag.
    std::string_view GetText(bool* changed, int lineIndex) override;
    int GetNumLines() override { return int(m_lines.size()); }
    bool IsMultiLine() const override { return m_multiLine; }

    // Sets the value: the substitution pairs are applied and a multi-line variable splits it into its lines;
    // null counts as the empty text.
    void SetText(const char* text);
    // Character pairs "ab..." (a becomes b, ...), applied in order to every value set; an odd number of
    // characters is refused (false, nothing changes); null or empty removes them. The last value is set again.
    bool SetSubstitutions(const char* pairs);

    // The value as last given (before substitution), or null.
    const char* GetRawText() const { return m_raw ? m_raw->c_str() : nullptr; }
    const char* GetSubstitutions() const { return m_substitutions ? m_substitutions->c_str() : nullptr; }
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::optional<std::string> m_raw;
    bool m_multiLine;
    std::optional<std::string> m_substitutions;
};

// The registry: the master variables of the post-processor that exists now, in creation order (not owned).
const std::vector<mcPP_MasterVariable*>& mcPP_GetMasterVariables();
// Empties the registry (the post-processor's destructor does so).
void mcPP_ClearMasterVariables();
// The first master variable whose template name matches (without regard to case), or null.
mcPP_MasterVariable* FindPPMasterVariable(const char* templateName);
// The first master variable whose long name matches (without regard to case), or null.
mcPP_MasterVariable* FindPPMasterVariableByLongName(const char* longName);

// The process-wide current post-processor (null when none exists).
mcConfigPostProcessor* mcPP_GetCurrentPostProcessor();
void mcPP_SetCurrentPostProcessor(mcConfigPostProcessor* pp);
