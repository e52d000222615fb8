#pragma once
// Application defaults that the toolpath geometry engines read.

// The time limit of a Voronoi computation that is repairing its input, in whole seconds: the application
// default "ToolpathGeometryFixingTimeout", 60 until it is changed.
int GetToolpathGeometryFixingTimeout();
// Changes the time limit (values below 0 count as 0).
void SetToolpathGeometryFixingTimeout(int seconds);
