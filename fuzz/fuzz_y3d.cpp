// Reads arbitrary bytes as a 3D project file through the machining-data reader, with a material block given: the
// input is the whole compound file or the file's streams one after the other (see FuzzSplitCompoundFile.h). A read
// ends completed or refused with its message; whatever the reader kept is deleted with it.
#include "fuzz/FuzzScratch.h"
#include "fuzz/FuzzSplitCompoundFile.h"
#include "io/ioY3dDataReader.h"
#include "machining/mcMaterialBlock.h"
#include "util/utMessageSink.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

const std::vector<FuzzStreamName> kY3dStreams = {{"", "Version"},
                                                 {"MaterialData", "MaterialBlock"},
                                                 {"ModelData/ReliefData", "ReliefInfo"},
                                                 {"ModelData/TriangleModelData", "TriangleModelInfo"},
                                                 {"MachiningData", "MachiningDataInfo"},
                                                 {"MachiningData/MachiningData_0", "Relief"},
                                                 {"MachiningData/MachiningData_0", "Boundary"},
                                                 {"MachiningData/MachiningData_0", "Roughing_0"},
                                                 {"MachiningData/MachiningData_0", "Finishing_0"},
                                                 {"MachiningData/MachiningData_0", "CutOut_0"},
                                                 {"MachiningData/MachiningData_0", "MachiningSideInfo"},
                                                 {"RotaryMachiningData", "RotaryMachiningDataInfo"},
                                                 {"ClassData", "DefaultData"},
                                                 {"ApplicationData", "Settings"}};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzUseScratchSettings(QStringLiteral("kfx_fuzz_y3d"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QDir scratch(FuzzScratchFolder(QStringLiteral("kfx_fuzz_y3d")));
    const QString path = scratch.filePath(QStringLiteral("project.y3d"));
    if (!FuzzWriteCompoundInput(path, kY3dStreams, data, size))
        return 0;
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    mcMaterialBlock block;
    block.SetBlock(true, 300.0, 200.0, 18.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    ioY3dDataReader reader(path, &block);
    return 0;
}
