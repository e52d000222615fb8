// Bitmap tracing of outside pictures: the bytes read as a picture (PNG, PGM, BMP ...), taken as an indexed image
// when they are one and traced with the curve stages, the first byte choosing the index.

#include "geometry/vdContour.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "io/imgTraceCurve.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    QImage picture;
    if (!picture.loadFromData(data + 1, int(size - 1)))
        return 0;
    if (picture.width() > 512 || picture.height() > 512) // keep each run short
        return 0;
    auto image = std::make_unique<imgIndexedImage>(0, 0);
    if (!imgIndexedImage::FromQImage(picture, *image, nullptr))
        return 0;
    // the picture's own index, or (odd first bytes) its region as index 1 of a two-level picture
    if (data[0] & 1)
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x)
                image->SetPixel(x, y, image->GetPixel(x, y) == data[0] ? 1 : 0);
    ImgBoundaryTracer tracer(image.release(), true, data[0] & 2);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(data[0] & 1 ? 1 : data[0], 0.0, nullptr));
    if (!list)
        return 0;
    int traced = 0;
    for (const imgBoundary* b : *list) {
        std::unique_ptr<vdContour> c(TraceBoundaryCurve(*b, true, true, true, true));
        std::unique_ptr<vdContour> raw(b->ToContour());
        if (++traced == 20)
            break;
    }
    return 0;
}
