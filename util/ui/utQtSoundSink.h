#pragma once
// The program's beeps on the desktop: the desktop has only its bell, so every tone and message sound rings it.

#include "util/utSoundSink.h"

class utQtSoundSink : public utSoundSink
{
public:
    void Beep(unsigned frequency, unsigned durationMs) override;
    void MessageBeep(unsigned type) override;
};
