#pragma once
// Which toolpaths a save writes, whether the chosen post-processor can write them, and the list the save form
// shows of them. Output of the visible toolpaths takes every visible toolpath of the manager in list order; output
// of the current toolpath takes that one alone.

#include <QString>

#include <vector>

class mcToolpath;
struct mcPostPInfo;

// The process-wide output-visible flag of the save form: the visible toolpaths into one file (true) or the current
// one alone; false at start, read from "Toolpaths"/"OutputVisibleToolpaths" each time the form opens.
bool GetOutputVisibleToolpaths();
void SetOutputVisibleToolpaths(bool visibleOnly);

// The toolpaths a save writes, in order: the visible ones (visibleOnly) or the current one; none without a
// post-processor selected.
std::vector<mcToolpath*> ToolpathsToOutput(bool visibleOnly, const mcPostPInfo* selected);

// The check of the save form, in order: no toolpath (string 143); output of the current toolpath alone needs no
// tool check (true); no post-processor selected ("Internal Error - no post selected"); no visible toolpath (string
// 144); a post-processor with a tool change: toolpaths whose tools carry the same tool number must have equal tools
// (string 148 naming the first such pair, earlier first, and the number); without a tool change every visible
// toolpath must use the first one's tool (string 147). `text` gets the reason of a failure and is left alone on
// success.
bool ValidateOutput(bool visibleOnly, const mcPostPInfo* selected, QString* text);

// The list text of the toolpaths a save writes: for each its name, "\r\n" and seven blanks, "[n] " with its tool
// number, the tool's name, "\r\n".
QString OutputListText(const std::vector<mcToolpath*>& toolpaths);
