#pragma once
// Key codes as the program's shortcut tables give them (the virtual-key numbers of the platform they were written
// for: 'A'..'Z' 65-90, '0'..'9' 48-57, F1..F24 112-135, Page Up 33, Page Down 34, the numeric pad 96-111, ...).

class QKeyEvent;

// The virtual-key code of a key event, or 0 for a key without one (a modifier alone, an unknown key). Letters give
// their capital's code whatever the Shift state; keys of the numeric pad give the pad's codes.
unsigned utVirtualKeyOf(const QKeyEvent& event);

// The same from a Qt key code and whether the key is on the numeric pad.
unsigned utVirtualKeyOf(int qtKey, bool keypad);
