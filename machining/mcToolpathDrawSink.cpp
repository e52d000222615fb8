/*
 * Gives the drawing interface's virtual destructor its single out-of-line definition.
 */
#include "machining/mcToolpathDrawSink.h"

mcToolpathDrawSink::~mcToolpathDrawSink() = default;
