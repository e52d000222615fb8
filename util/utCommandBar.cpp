/*
 * Defines the virtual destructor, so implementations can be deleted through the interface.
 */
#include "util/utCommandBar.h"

utCommandBar::~utCommandBar() = default;
