#pragma once
// Feeds a QImage to the colour quantizer. Kept apart from utCQuantizer.h so that the quantizer itself needs no
// QtGui; include this where images are at hand.
//
// Indexed images (Format_Indexed8, Format_Mono, Format_MonoLSB) go in with their palette, like 8- and 1-bit
// bitmaps; every other format without an alpha channel goes in as 24-bit colour. Images with an alpha channel
// are refused (false), as 32-bit bitmaps are.

#include "util/utCQuantizer.h"

#include <QImage>

#include <cstring>
#include <vector>

inline bool utQuantizerProcessImage(utCQuantizer& quantizer, const QImage& image)
{
    if (image.isNull())
        return false;
    if (image.hasAlphaChannel() && image.format() != QImage::Format_Indexed8)
        return false;

    QImage source = image;
    unsigned bitCount = 24;
    if (image.format() == QImage::Format_Indexed8) {
        bitCount = 8;
    } else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        source = image.convertToFormat(QImage::Format_Mono); // most significant bit first, as in a bitmap
        bitCount = 1;
    } else {
        source = image.convertToFormat(QImage::Format_RGB888);
    }

    const QList<QRgb> colours = source.colorTable();
    const uint64_t width = uint64_t(source.width());
    const uint64_t height = uint64_t(source.height());
    const uint64_t stride = (width * bitCount + 31) / 32 * 4;
    const uint64_t paletteSize = bitCount <= 8 ? uint64_t(colours.size()) : 0;
    if (bitCount <= 8 && paletteSize == 0)
        return false;
    std::vector<uint8_t> dib(size_t(utCQuantizer::kInfoHeaderSize + paletteSize * 4 + stride * height), 0);
    auto put32 = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[offset + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(utCQuantizer::kHeaderSizeOffset, uint32_t(utCQuantizer::kInfoHeaderSize));
    put32(utCQuantizer::kWidthOffset, uint32_t(width));
    put32(utCQuantizer::kHeightOffset, uint32_t(height));
    dib[12] = 1; // planes
    dib[utCQuantizer::kBitCountOffset] = uint8_t(bitCount);
    put32(utCQuantizer::kColoursUsedOffset, uint32_t(paletteSize));
    uint8_t* palette = dib.data() + utCQuantizer::kInfoHeaderSize;
    for (uint64_t i = 0; i < paletteSize; ++i) {
        const QRgb c = colours[qsizetype(i)];
        palette[i * 4 + 0] = uint8_t(qBlue(c));
        palette[i * 4 + 1] = uint8_t(qGreen(c));
        palette[i * 4 + 2] = uint8_t(qRed(c));
        palette[i * 4 + 3] = 0;
    }
    // Bitmap rows run bottom-up.
    uint8_t* pixels = palette + paletteSize * 4;
    const uint64_t rowBytes = bitCount == 24 ? width * 3 : (width * bitCount + 7) / 8;
    for (uint64_t y = 0; y < height; ++y) {
        const uchar* line = source.constScanLine(int(height - 1 - y));
        uint8_t* row = pixels + y * stride;
        if (bitCount == 24) {
            for (uint64_t x = 0; x < width; ++x) {
                row[x * 3 + 0] = line[x * 3 + 2];
                row[x * 3 + 1] = line[x * 3 + 1];
                row[x * 3 + 2] = line[x * 3 + 0];
            }
        } else {
            std::memcpy(row, line, size_t(rowBytes));
        }
    }
    return quantizer.ProcessImage(dib.data(), dib.size());
}
