#pragma once
// One whole walk of a toolpath's moves into an output, as the job document and the projection make it: the
// header filled from the toolpath, a walk context, BeginOutput and the walk. The caller ends the output.

class mcToolpath;
class mcToolpathOutput;

// False when the toolpath has no tool, the output refuses to begin or the walk fails.
bool mcWalkToolpathMoves(mcToolpathOutput& output, mcToolpath& toolpath);
