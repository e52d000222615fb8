/*
 * Forwards beeps to the one registered sink, and drops them while none is set.
 */
#include "util/utSoundSink.h"

namespace {
utSoundSink* g_sink = nullptr;
} // namespace

utSoundSink::~utSoundSink()
{
    // A sink that was already replaced must not unregister its successor.
    if (g_sink == this)
        g_sink = nullptr;
}

void utSetSoundSink(utSoundSink* sink)
{
    g_sink = sink;
}

utSoundSink* utGetSoundSink()
{
    return g_sink;
}

void utBeep(unsigned frequency, unsigned durationMs)
{
    if (g_sink)
        g_sink->Beep(frequency, durationMs);
}

void utMessageBeep(unsigned type)
{
    if (g_sink)
        g_sink->MessageBeep(type);
}
