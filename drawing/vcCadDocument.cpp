/*
 * Supplies do-nothing defaults for the document calls that need no override.
 */
#include "drawing/vcCadDocument.h"

vcCadDocument::~vcCadDocument() = default;

void vcCadDocument::RedrawViews(bool) {}

void vcCadDocument::SetModified() {}
