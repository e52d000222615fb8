// Feeds arbitrary bytes to the reader of an image file's own resolution fields (PNG, JPEG, TIFF, BMP): it answers
// finite resolutions above 0 or none, never reading past the bytes.
#include "app/KorvaneImageResolution.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    double x = 0.0;
    double y = 0.0;
    if (KorvaneReadImageResolution(bytes, &x, &y) && !(std::isfinite(x) && std::isfinite(y) && x > 0.0 && y > 0.0))
        __builtin_trap();
    return 0;
}
