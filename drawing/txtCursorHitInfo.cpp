/*
 * Supplies the text hit record's run-time class and its destructor.
 */
#include "drawing/txtCursorHitInfo.h"

FW_IMPLEMENT_DYNAMIC(txtCursorHitInfo, vCursorHitInfo)

txtCursorHitInfo::~txtCursorHitInfo() = default;
