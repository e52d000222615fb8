#pragma once
// Keeps the program alive from inside long loops on the user-interface thread: dispatches every event that is
// waiting (paint, timer, input: so any handler of the program may run here) and returns.
//
// Returns 1 normally and 0 when a request to quit the program was seen while pumping. The request is not lost:
// the main loop still ends the program once the long loop has finished.

int utPumpMessages();
