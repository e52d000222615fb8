/*
 * Makes links with the installed factory or, when there is none, a fwUnixMachineLink, which is
 * returned even when its Attach fails.
 */
#include "platform/machlink/mcMachineControlLink.h"

#include "platform/machlink/fwUnixMachineLink.h"

namespace {
mcMachineControlLinkFactory& Factory()
{
    // Built on first use, so a factory can be installed during static initialisation.
    static mcMachineControlLinkFactory factory;
    return factory;
}
} // namespace

mcMachineControlLink::~mcMachineControlLink() = default;

std::unique_ptr<mcMachineControlLink> mcCreateMachineControlLink()
{
    if (Factory())
        return Factory()();
    auto link = std::make_unique<fwUnixMachineLink>();
    link->Attach();
    return link;
}

void mcSetMachineControlLinkFactory(mcMachineControlLinkFactory factory)
{
    Factory() = std::move(factory);
}
