#pragma once
// Writes the 3D view's shaded image as a picture file: BMP and JPEG through QImage, GIF reduced to 256 colours
// through GraphicsMagick.

#include <QString>

#include <cstdint>

class y3dImageSaver
{
public:
    enum Type
    {
        bmp = 1,
        gif = 2,
        jpeg = 3,
    };
    // `rgb` holds width x height pixels of three bytes (red, green, blue) in rows from the bottom of the picture
    // up, as OpenGL reads them. The file is written beside its target and renamed over it only when complete.
    // False with a reason in `error` when the type is unknown or the file cannot be written.
    static bool Save(const QString& path, int type, const uint8_t* rgb, int width, int height, QString* error);
};
