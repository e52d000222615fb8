/*
 * Anchors the abstract tool interface by defining its virtual destructor.
 */
#include "engines/vdPassPlannerTool.h"

vdPassPlannerTool::~vdPassPlannerTool() = default;
