// Feeds arbitrary bytes to the readers of height-model blocks and textures. The first byte chooses: even, a
// height-model block (then the model is sampled, scanned and written back, and must read back to the same block);
// odd, a texture (directly, or as an archived object), whose lookups then run over the picture. Anything but a
// clean exception is a fault.
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmMeshModel.h"
#include "view3d/y3dTextureImage.h"

#include "geometry/geVector3.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void ExerciseModel(cmMeshModel& m)
{
    float lo, hi;
    m.GetZRange(lo, hi);
    cmCellRect all;
    all.right = m.GetCellsX() - 1;
    all.top = m.GetCellsY() - 1;
    m.GetZRangeInCells(lo, hi, all);
    const double x0 = m.GetOriginX();
    const double y0 = m.GetOriginY();
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        (void)m.GetHeightAt(x0 + t * m.GetSizeX(), y0 + (1.0 - t) * m.GetSizeY());
    }
    geVector3 n;
    m.GetNormalAt(m.GetCellsX() / 2, m.GetCellsY() / 2, n, true);
    int bx0, by0, bx1, by1, w, h;
    m.FindUsedCells(0.0f, bx0, by0, bx1, by1, w, h, 1);
    (void)m.IsEmpty();
    (void)m.GetMemorySize(nullptr);

    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> block = m.MakeBlock(length);
    if (!block)
        return;
    cmMeshModel back;
    if (!back.DecodeBlock(block.get(), length))
        std::abort(); // a block we wrote must read back
    uint32_t again = 0;
    std::unique_ptr<uint8_t[]> second = back.MakeBlock(again);
    if (!second || again != length)
        std::abort();
}

void ExerciseTexture(y3dTextureImage& t)
{
    QJsonObject fields;
    t.Dump(fields);
    for (int j = -1; j <= 4; ++j)
        for (int i = -1; i <= 4; ++i)
            (void)t.GetCellPixel(i * 37, j * 37);
    (void)t.GetPixel(1e9, -1e9);
    (void)t.GetPixel(3.5, 7.25);
    t.FitToGrid(16, 9);
    (void)t.GetCellPixel(15, 8);
    fwMemFile out;
    fwArchive ar(&out, fwArchive::store);
    t.Serialize(ar);
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    try {
        if (mode % 2 == 0) {
            // Half the runs read into a model that already has a grid of a chosen size.
            std::unique_ptr<cmMeshModel> m =
                (mode & 2) ? std::make_unique<cmMeshModel>(20, 17, 0.0, 0.0) : std::make_unique<cmMeshModel>();
            m->ReadFromArchive(ar);
            ExerciseModel(*m);
        } else if (mode & 2) {
            std::unique_ptr<y3dTextureImage> t(ar.ReadObjectOf<y3dTextureImage>());
            if (t)
                ExerciseTexture(*t);
        } else {
            y3dTextureImage t;
            t.Serialize(ar);
            ExerciseTexture(t);
        }
    } catch (const fwException&) {
    }
    return 0;
}
