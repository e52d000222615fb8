#pragma once
// The small pictures of the layer forms, 16 x 16: visible (an open eye), hidden (a struck eye), the lock sign,
// visible and locked, hidden and locked, a new layer, a deleted layer and the layer panel, from the program's icons
// and pictures.

#include <QPixmap>

namespace uiLayerIcons {
enum Kind
{
    kVisible,
    kHidden,
    kLock,
    kVisibleLocked,
    kHiddenLocked,
    kNewLayer,
    kDeleteLayer,
    kPanel
};
constexpr int kSize = 16;
QPixmap Make(Kind kind);
} // namespace uiLayerIcons
