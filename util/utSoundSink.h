#pragma once
// Where the program's beeps go: the desktop's bell in the running program, a recording sink in tests, nowhere in
// command-line tools (the default when nothing is installed).

#include <vector>

class utSoundSink
{
public:
    virtual ~utSoundSink();
    // A tone of `frequency` hertz for `durationMs` milliseconds (the desktop may only ring its bell).
    virtual void Beep(unsigned frequency, unsigned durationMs) = 0;
    // The system sound of a message type (the MB_ICON* value, 0 for the simple beep).
    virtual void MessageBeep(unsigned type) = 0;
};

// The installed sink, or null. The caller keeps ownership.
void utSetSoundSink(utSoundSink* sink);
utSoundSink* utGetSoundSink();

// Forwarders to the installed sink; silent without one.
void utBeep(unsigned frequency, unsigned durationMs);
void utMessageBeep(unsigned type);

// A sink for tests: records every sound.
class utRecordingSoundSink : public utSoundSink
{
public:
    struct Sound
    {
        bool tone;           // true for Beep, false for MessageBeep
        unsigned value;      // the frequency, or the message type
        unsigned durationMs; // 0 for a message sound
    };

    void Beep(unsigned frequency, unsigned durationMs) override { sounds.push_back({true, frequency, durationMs}); }
    void MessageBeep(unsigned type) override { sounds.push_back({false, type, 0}); }

    std::vector<Sound> sounds;
};

// Installs a sink for the lifetime of the object and restores the previous one.
class utScopedSoundSink
{
public:
    explicit utScopedSoundSink(utSoundSink* sink) : m_previous(utGetSoundSink()) { utSetSoundSink(sink); }
    ~utScopedSoundSink() { utSetSoundSink(m_previous); }
    utScopedSoundSink(const utScopedSoundSink&) = delete;
    utScopedSoundSink& operator=(const utScopedSoundSink&) = delete;

private:
    utSoundSink* m_previous;
};
