/*
 * Computes display palettes for 8-bit images from the saved colours. Fading and thresholding
 * return a new palette and touch no image, while Reduce writes to the image's palette twice: first
 * the saved colours for the quantizer to read, then the reduced ones. Pixel indices are never
 * rewritten, so putting the saved palette back restores the picture.
 */
#include "drawing/vcCadBitmapPalette.h"

#include "drawing/vcCadBitmapImage.h"
#include "util/utCQuantizerImage.h"

#include <algorithm>
#include <vector>

vcCadBitmapPalette::Palette vcCadBitmapPalette::Faded(const Palette& saved, int brightness)
{
    const int b = std::clamp(brightness, 0, 255);
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = uint8_t(std::min(255, c + b));
    // With brightness 120, a component of 50 becomes 170, 150 is capped at 230 and 240 stays as it
    // is.
    auto fade = [&](uint8_t v) { return v >= 230 ? v : std::min<uint8_t>(230, table[v]); };
    Palette out = saved;
    for (utRGBQuad& q : out) {
        q.blue = fade(q.blue);
        q.green = fade(q.green);
        q.red = fade(q.red);
    }
    return out;
}

vcCadBitmapPalette::Palette vcCadBitmapPalette::Threshold(const Palette& saved, double level, int grey)
{
    // The weights below add up to 1024, so luminance runs from 0 to 255. Level 0.5 gives a limit
    // of 128, and level 1.0 gives 256, which turns no entry white.
    const int limit = int(level * 256.0);
    const uint8_t g = uint8_t(grey);
    Palette out = saved;
    for (utRGBQuad& q : out) {
        const int luminance = (601 * int(q.green) + 117 * int(q.blue) + 306 * int(q.red)) / 1024;
        if (luminance > limit)
            q = utRGBQuad{255, 255, 255, q.alpha};
        else
            q = utRGBQuad{g, g, g, q.alpha};
    }
    return out;
}

int vcCadBitmapPalette::Reduce(const Palette& saved, vcCadBitmapImage& image, int n)
{
    n = std::clamp(n, 2, 256);
    image.SetPalette(saved.data(), 256);
    if (n == 256)
        return 1;

    utCQuantizer quantizer(unsigned(n), n < 17 ? 8u : 7u);
    utQuantizerProcessImage(quantizer, image.Image());
    std::vector<utRGBQuad> reduced = quantizer.GetColorTable();
    if (reduced.empty())
        reduced.push_back(utRGBQuad{0, 0, 0, 0});
    // The quantizer may find fewer colours than asked for: 5 found for 16 makes n 5. A single
    // colour still gives 2, the second being a copy from the padding below.
    if (int(reduced.size()) < n)
        n = std::max(2, int(reduced.size()));
    reduced.resize(256, reduced.empty() ? utRGBQuad{} : reduced.back());
    for (int i = n; i < 256; ++i)
        reduced[size_t(i)] = reduced[size_t(n - 1)];

    Palette mapped{};
    for (size_t i = 0; i < saved.size(); ++i) {
        const utRGBQuad& c = saved[i];
        int best = 0;
        long bestDistance = -1;
        for (int k = 0; k < n; ++k) {
            const utRGBQuad& r = reduced[size_t(k)];
            const long dr = long(c.red) - r.red;
            const long dg = long(c.green) - r.green;
            const long db = long(c.blue) - r.blue;
            const long d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lower index win a tie.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        mapped[i] = reduced[size_t(best)];
    }
    image.SetPalette(mapped.data(), 256);
    return n;
}
