#pragma once
// The machine-control link of this platform. The program reached through "Mach4.Document" is a program of
// another system that registers no class here, so looking its class up always fails: Attach shows "failed to
// find data on installed version of Mach" and the link stays unattached; the saver then writes the file alone.
// A link over another channel (a message bus, a plug-in) can take this one's place behind the same interface.

#include "platform/machlink/mcMachineControlLink.h"

class fwUnixMachineLink : public mcMachineControlLink
{
public:
    fwUnixMachineLink();
    ~fwUnixMachineLink() override;

    bool Attach() override;
    // Nothing without an attached program.
    void PrepareForFile() override;
    void LoadFile(const QString& path) override;

    // The class registered for an automation name: none on this platform.
    static bool LookupClass(const char* progId);
};
