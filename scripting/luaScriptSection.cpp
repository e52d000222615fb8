#include "scripting/luaScriptSection.h"

#include "scripting/luaScriptEngine.h"

#include <QDir>
#include <QTemporaryFile>

luaScriptSection::luaScriptSection(int firstLine) : m_firstLine(firstLine) {}

luaScriptSection::~luaScriptSection() = default;

bool luaScriptSection::AddLine(const char* line)
{
    if (!line) {
        m_lines.emplace_back();
        return false;
    }
    m_lines.emplace_back(line);
    return true;
}

bool luaScriptSection::AddLine(const std::string& line)
{
    m_lines.push_back(line);
    return true;
}

bool luaScriptSection::AddLine(const QString& line)
{
    m_lines.push_back(line.toStdString());
    return true;
}

std::string luaScriptSection::BuildScriptText() const
{
    // The section's first line lands on line `m_firstLine` of the text, so Lua's messages name the line of the
    // definition file.
    std::string text(size_t(m_firstLine > 1 ? m_firstLine - 1 : 0), '\n');
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return text;
}

bool luaScriptSection::Run(luaScriptEngine* engine) const
{
    if (!engine || m_lines.empty())
        return false;
    const QString folder = QDir::tempPath(); // empty when the temporary folder does not exist
    if (folder.isEmpty())
        return false;
    QTemporaryFile file(folder + QStringLiteral("/luaXXXXXX.tmp"));
    file.setAutoRemove(true);
    if (!file.open())
        return false;
    const std::string text = BuildScriptText();
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        return false; // the temporary file is removed with `file`
    const QString path = file.fileName();
    file.close();

    QString status;
    engine->RunScriptFile(status, path);
    return true;
}
