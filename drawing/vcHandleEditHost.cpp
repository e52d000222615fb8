/*
 * Gives the otherwise pure virtual interface its one out-of-line destructor definition.
 */
#include "drawing/vcHandleEditHost.h"

vcHandleEditHost::~vcHandleEditHost() = default;
