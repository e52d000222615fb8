#pragma once
// The link to a machine-control program that is already running on this computer and takes machine files
// straight from the toolpath saver. The program is reached under the automation name "Mach4.Document" whatever
// machine text the post-processor definition gives; only the two calls below and their order are fixed:
//
//     construct (attaches); when attached: PrepareForFile, the machine file is written completely and closed,
//     LoadFile with its full path (only when writing succeeded); destroy (detaches).
//
// The platform supplies the link through a factory; tests install their own.

#include <QString>

#include <functional>
#include <memory>

class mcMachineControlLink
{
public:
    // The automation name of the program, always this one.
    static constexpr const char* kProgId = "Mach4.Document";
    // The dispatch members called.
    static constexpr int kDispIdLoadFile = 1;
    static constexpr int kDispIdPrepareForFile = 2;

    virtual ~mcMachineControlLink();

    // Looks the program up and attaches to its running instance; the result becomes the attached flag. Lookup
    // and attach failures show their message and leave the link unattached.
    virtual bool Attach() = 0;
    bool IsAttached() const { return m_attached; }
    // When attached: the method with DISPID 2, no arguments, no result.
    virtual void PrepareForFile() = 0;
    // The method with DISPID 1 and the full path of the written file as its one argument.
    virtual void LoadFile(const QString& path) = 0;

protected:
    bool m_attached = false;
};

using mcMachineControlLinkFactory = std::function<std::unique_ptr<mcMachineControlLink>()>;

// A new link, attached when a running instance was found: from the installed factory, else the platform's own.
std::unique_ptr<mcMachineControlLink> mcCreateMachineControlLink();
// Installs a factory (an empty function restores the platform's link).
void mcSetMachineControlLinkFactory(mcMachineControlLinkFactory factory);
