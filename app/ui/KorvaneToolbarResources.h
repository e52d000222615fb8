#pragma once
// The program's toolbar resources: the command list of each toolbar and its bitmaps. A bitmap is a strip of images
// side by side in the order of the command list of the toolbar it was drawn for (a separator, id 0, takes no
// image); cutting it for another toolbar gives its images to that toolbar's commands in order. Toolbar bitmaps of
// 16 x 15 images mark their transparent parts with the colour of the pixel at 0,0; the 20 x 20 bitmaps carry an
// alpha channel.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <map>
#include <optional>
#include <vector>

class KorvaneToolbarResources
{
public:
    // The command ids of toolbar `toolbarId` (0 for separators), or nullopt when there is no such toolbar.
    static std::optional<std::vector<int>> GetCommandList(int toolbarId);
    // The image size that toolbar `toolbarId` declares (16 x 15 when unknown).
    static QSize GetImageSize(int toolbarId);
    // Bitmap `bitmapId` as stored: the strip of images (at `scale` times its pixels, for screens of that many
    // device pixels per pixel); null when there is no such bitmap. The images are the commands' pictures, drawn
    // as SVG sources and rendered at build time.
    static QImage LoadBitmap(int bitmapId, int scale = 1);
    // The icons of toolbar `toolbarId` cut from bitmap `bitmapId` (-1: the toolbar's own bitmap), by command id,
    // at `size` (in pixels of the screen's scale: twice as many device pixels on a screen of scale 2), with the
    // transparent colour taken out; nullopt when the toolbar or the bitmap is missing.
    static std::optional<std::map<int, QPixmap>> LoadIcons(int toolbarId, int bitmapId, const QSize& size);
    // The menu bar's icons of toolbar `toolbarId`: a grey copy as the normal image and the coloured bitmap as the
    // hot (active) one.
    static std::map<int, QIcon> LoadGreyAndHotIcons(int toolbarId);
    // The program's own pictures for the bitmaps the resource pack does not hold: the header pictures of the forms
    // (32 x 32, alpha), the tool kinds' pictures (64 x 48) and list icons (16 x 16) and the views area's picture
    // 224 (404 x 150), at `scale` times their pixels; a null image for any other number.
    static constexpr int kHeaderSize = 32;
    static QImage LoadProgramBitmap(int bitmapId, int scale = 1);
    // The same as a pixmap at the screen's scale (its device pixel ratio set); null when there is none.
    static QPixmap LoadProgramPixmap(int bitmapId);
    // 2 on a screen of two or more device pixels per pixel, else 1.
    static int ScreenScale();
};
