// Fuzz target of the job file's "Simulation" stream: the input is read into shading settings with a texture list;
// what reads is written back and read again, giving the same settings.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/SimulationSettings.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

SimulationShadingSettings Listed()
{
    SimulationShadingSettings s;
    s.textureNames = QStringList{"Usar Cor Sólida", "a", "Wood", "   c"};
    s.texturePaths = QStringList{"", "/t/a.jpg", "", "/t/01_Wood/c.jpg"};
    s.texturesListed = true;
    return s;
}

bool Read(SimulationShadingSettings& s, std::vector<uint8_t> bytes)
{
    fwMemFile file(std::move(bytes));
    try {
        fwArchive ar(&file, fwArchive::load);
        s.Serialize(ar);
    } catch (const fwException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SimulationShadingSettings first = Listed();
    if (!Read(first, std::vector<uint8_t>(data, data + size)))
        return 0;
    // A read index always names the solid colour or a picture.
    if (first.materialIndex != 0 && first.GetMaterialTextureName(first.materialIndex).isEmpty())
        std::abort();
    fwMemFile out;
    {
        fwArchive ar(&out, fwArchive::store);
        first.Serialize(ar);
    }
    SimulationShadingSettings second = Listed();
    if (!Read(second, out.TakeData()))
        std::abort();
    if (second.materialIndex != first.materialIndex || second.fillMode != first.fillMode ||
        second.inlayColour != first.inlayColour || second.materialColour != first.materialColour ||
        second.toolpathColour != first.toolpathColour)
        std::abort();
    return 0;
}
