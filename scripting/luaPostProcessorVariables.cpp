/*
 * Prepares the parameter list for a post-processor run and turns what the run left in it into a
 * message for the user. Before the run, luaSetPostProcessorVariables rebuilds the list from the
 * document's parameters and the toolpaths. Afterwards luaReportSplitOutput reads the split
 * variables, picks a string-table text, fills its fields and shows it.
 */
#include "scripting/luaPostProcessorVariables.h"

#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// Fills the printf-style "%d" and "%s" fields of a string-table text in order ("%%" stands for "%").
QString FillFields(const QString& format, const QStringList& values)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar field = format[i + 1];
            if (field == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // A field with no value left becomes empty, and surplus values are ignored. Inserted
            // values are not scanned again, so a file name containing "%s" appears as it is. Other
            // sequences, and a "%" at the end, are copied unchanged.
            if (field == QLatin1Char('d') || field == QLatin1Char('s')) {
                if (next < values.size())
                    out += values[next];
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

utParameterList& luaPostProcessorParameters()
{
    static utParameterList list;
    return list;
}

QString luaBuildToolsUsedText(const std::vector<luaPPToolpathEntry>& toolpaths)
{
    QString text;
    for (size_t i = 0; i < toolpaths.size(); ++i) {
        // Only neighbours are compared: tool numbers 1, 1, 2, 1 give lines for 1, 2 and 1, so a
        // tool that returns later is listed again.
        if (i > 0 && toolpaths[i].toolNumber == toolpaths[i - 1].toolNumber)
            continue;
        text += QString::number(toolpaths[i].toolNumber) + QStringLiteral(" = ") + toolpaths[i].toolName +
                QStringLiteral("\r\n");
    }
    return text;
}

QString luaBuildToolpathsOutputText(const std::vector<luaPPToolpathEntry>& toolpaths)
{
    QString text;
    for (const luaPPToolpathEntry& entry : toolpaths)
        text += entry.toolpathName + QStringLiteral("\r\n");
    return text;
}

void luaSetPostProcessorVariables(utParameterList& list, const utParameterList* documentParameters,
                                  const QString& postProcessorName, const std::vector<luaPPToolpathEntry>& toolpaths,
                                  const QString& outputPath)
{
    // Clearing first keeps values of an earlier run, such as its split results, from being taken
    // for this one's. The merge precedes the settings below so that the run's own values replace
    // document entries of the same name.
    list.DeleteAll();
    if (documentParameters)
        list.Merge(documentParameters, true, true);
    list.SetString(QStringLiteral("ppPostProcessor"), postProcessorName);
    list.SetString(QStringLiteral("ppToolsUsed"), luaBuildToolsUsedText(toolpaths));
    list.SetString(QStringLiteral("ppToolpathsOutput"), luaBuildToolpathsOutputText(toolpaths));
    if (!outputPath.isEmpty()) {
        // Only the last extension is cut off: "part.v2.nc" gives "part.v2".
        list.SetString(QStringLiteral("FileName"), QFileInfo(outputPath).completeBaseName());
        list.SetString(QStringLiteral("FilePath"), outputPath);
    }
}

luaPPSplitResult luaReadSplitOutputVariables(utParameterList& list)
{
    luaPPSplitResult result;
    result.numFiles = list.GetInt(QStringLiteral("ppNumFilesOutput"), 1, false);
    result.firstFile = list.GetString(QStringLiteral("ppFirstFileOutput"), QStringLiteral(" "), false);
    result.lastFile = list.GetString(QStringLiteral("ppLastFileOutput"), QStringLiteral(" "), false);
    result.renamedFirstFile = list.GetBool(QStringLiteral("ppRenamedFirstFile"), false, false);
    return result;
}

QString luaSplitOutputMessage(const luaPPSplitResult& result)
{
    // More than one file takes precedence over a rename. The values must stand in the order of the
    // text's fields: count, first file, last file. If the table lacks the string, its
    // unknown-string text is shown unchanged, as it has no fields.
    if (result.numFiles > 1)
        return FillFields(kfxLoadString(719), {QString::number(result.numFiles), result.firstFile, result.lastFile});
    if (result.renamedFirstFile)
        return FillFields(kfxLoadString(720), {result.firstFile});
    return QString();
}

void luaReportSplitOutput(utParameterList& list)
{
    const QString message = luaSplitOutputMessage(luaReadSplitOutputVariables(list));
    if (!message.isEmpty())
        utMessageBox(message, MB_USERICON);
}
