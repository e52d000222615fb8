#pragma once
// The Lua code section of a post-processor definition (its lines between "SCRIPT" and "ENDSCRIPT"), run once
// through a temporary file so that Lua's messages count the lines of the definition file.

#include <QString>

#include <string>
#include <vector>

class luaScriptEngine;

class luaScriptSection
{
public:
    // `firstLine`: one more than the number of definition lines read up to and including the "SCRIPT" line,
    // that is the definition-file line of the section's first line.
    explicit luaScriptSection(int firstLine);
    virtual ~luaScriptSection();

    // Appends a copy of the line; a null line appends an empty line and gives false.
    bool AddLine(const char* line);
    bool AddLine(const std::string& line);
    bool AddLine(const QString& line); // stored as UTF-8

    bool IsEmpty() const { return m_lines.empty(); }
    int GetFirstLine() const { return m_firstLine; }
    int GetNumLines() const { return int(m_lines.size()); }
    const std::string& GetLine(int index) const { return m_lines.at(size_t(index)); }

    // The text that is run: blank lines up to the first line, then every line followed by "\n".
    std::string BuildScriptText() const;

    // Runs the section with the engine (its "main" receives the temporary folder); false without engine, without
    // lines, or when the temporary file cannot be written.
    bool Run(luaScriptEngine* engine) const;

private:
    int m_firstLine;
    std::vector<std::string> m_lines;
};
