#pragma once
// The variables a post-processor run hands to its scripts through the process-wide post-processor parameter list,
// and the ones it reads back after the output.

#include <QString>

#include <vector>

class utParameterList;

// The process-wide post-processor parameter list (scripts see it as "PostProcessorParameters").
utParameterList& luaPostProcessorParameters();

// One toolpath written by the run, in output order.
struct luaPPToolpathEntry
{
    int toolNumber = 0;
    QString toolName;
    QString toolpathName;
};

// "%d = %s\r\n" for the first toolpath's tool and for every later toolpath whose tool number differs from the one
// before it.
QString luaBuildToolsUsedText(const std::vector<luaPPToolpathEntry>& toolpaths);
// Every toolpath name followed by "\r\n".
QString luaBuildToolpathsOutputText(const std::vector<luaPPToolpathEntry>& toolpaths);

// Empties `list`, merges the document's parameters into it (overwriting, private entries included; none may be
// given) and sets "ppPostProcessor", "ppToolsUsed", "ppToolpathsOutput" and, when `outputPath` is not empty,
// "FileName" (the name without folder and extension) and "FilePath".
void luaSetPostProcessorVariables(utParameterList& list, const utParameterList* documentParameters,
                                  const QString& postProcessorName, const std::vector<luaPPToolpathEntry>& toolpaths,
                                  const QString& outputPath);

// What the split output left in the list: the file count ("ppNumFilesOutput", default 1), first and last file
// ("ppFirstFileOutput", "ppLastFileOutput", default " ") and whether a single file was renamed
// ("ppRenamedFirstFile", default false).
struct luaPPSplitResult
{
    int numFiles = 1;
    QString firstFile;
    QString lastFile;
    bool renamedFirstFile = false;
};
luaPPSplitResult luaReadSplitOutputVariables(utParameterList& list);

// The message for the user after a split output (string 719 or 720 filled in), empty when there is none.
QString luaSplitOutputMessage(const luaPPSplitResult& result);
// Reads the split variables back and shows the message (style 0x80) when there is one. Called when the definition
// splits its output (a maximum line count above 0).
void luaReportSplitOutput(utParameterList& list);
