#include "forms/ui/uiLayerIcons.h"

#include "util/ui/utBitmapResource.h"

namespace {

// The layer states come from the program's icons 414 (visible), 415 (hidden), 417 (the lock sign), 418 (visible and
// locked) and 419 (hidden and locked); the buttons' pictures are the pictures 415 (new layer), 417 (delete layer)
// and 423 (the layer panel).
QImage ImageOf(uiLayerIcons::Kind kind)
{
    switch (kind) {
    case uiLayerIcons::kVisible:
        return utLoadIconResource(414);
    case uiLayerIcons::kHidden:
        return utLoadIconResource(415);
    case uiLayerIcons::kLock:
        return utLoadIconResource(417);
    case uiLayerIcons::kVisibleLocked:
        return utLoadIconResource(418);
    case uiLayerIcons::kHiddenLocked:
        return utLoadIconResource(419);
    case uiLayerIcons::kNewLayer:
        return utLoadBitmapResource(415);
    case uiLayerIcons::kDeleteLayer:
        return utLoadBitmapResource(417);
    case uiLayerIcons::kPanel:
        return utLoadBitmapResource(423);
    }
    return QImage();
}

} // namespace

QPixmap uiLayerIcons::Make(Kind kind)
{
    const QImage image = ImageOf(kind);
    if (image.isNull()) {
        // No picture installed: a blank one of the same size keeps the layouts as they are.
        QPixmap blank(kSize, kSize);
        blank.fill(Qt::transparent);
        return blank;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.deviceIndependentSize().toSize() != QSize(kSize, kSize))
        pixmap = pixmap.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}
