/*
 * Defines the abstract display's virtual destructor out of line.
 */
#include "machining/mcSimulationDisplay.h"

mcSimulationDisplay::~mcSimulationDisplay() = default;
