// The GIF writer module of the 3D view's image saver: the picture reduced to 256 colours through GraphicsMagick.

#include <Magick++.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

extern "C" {

// Writes width x height pixels of three bytes (red, green, blue), rows from the top, as a GIF file. Zero on
// success, else the reason in `error` (cut to `errorSize` bytes with its terminating zero).
__attribute__((visibility("default"))) int y3dWriteGif(const char* path, const uint8_t* rgb, int width, int height,
                                                       char* error, size_t errorSize)
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
    try {
        Magick::Image image(size_t(width), size_t(height), "RGB", Magick::CharPixel, rgb);
        image.quantizeColors(256);
        image.quantize();
        image.type(Magick::PaletteType);
        image.magick("GIF");
        image.write(std::string(path));
    } catch (const std::exception& e) {
        if (error && errorSize) {
            std::strncpy(error, e.what(), errorSize - 1);
            error[errorSize - 1] = '\0';
        }
        return 1;
    }
    return 0;
}
}
