/*
 * Stands in where there is no program to attach to: Attach shows one message and returns false on
 * both of its paths, and the file calls do nothing.
 */
#include "platform/machlink/fwUnixMachineLink.h"

#include "util/utMessageBox.h"

fwUnixMachineLink::fwUnixMachineLink() = default;

fwUnixMachineLink::~fwUnixMachineLink()
{
    m_attached = false;
}

bool fwUnixMachineLink::LookupClass(const char* progId)
{
    (void)progId;
    return false;
}

bool fwUnixMachineLink::Attach()
{
    // Cleared first, so that both returns below leave the link unattached.
    m_attached = false;
    if (!LookupClass(kProgId)) {
        utMessageBox(QStringLiteral("failed to find data on installed version of Mach"));
        return false;
    }
    // A class without a running instance registered for it.
    utMessageBox(QStringLiteral("Failed to attach to Mach"));
    return false;
}

void fwUnixMachineLink::PrepareForFile() {}

void fwUnixMachineLink::LoadFile(const QString& path)
{
    (void)path;
}
