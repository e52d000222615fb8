#pragma once
// The command lists of the drawing and toolpath tabs and the header pictures of the forms that show in them. Each
// call adds the icons of one toolbar, cut from one bitmap, to a group (0 in a list is a row break); the groups show
// in the order of their first call. A form's header picture is registered under the form's template id.

#include <vector>

struct KorvaneCommandCall
{
    int groupId;
    int toolbarId;
    int bitmapId;
    std::vector<int> commandIds;
};

// A bitmap of the program registered as the picture of `iconId`.
struct KorvaneHeaderIcon
{
    int bitmapId;
    int iconId;
};

const std::vector<KorvaneCommandCall>& KorvaneDrawingTabCalls();
const std::vector<KorvaneCommandCall>& KorvaneToolpathTabCalls();
const std::vector<KorvaneHeaderIcon>& KorvaneDrawingFormHeaders();
const std::vector<KorvaneHeaderIcon>& KorvaneToolpathFormHeaders();

// The groups of the tabs and the most icons in a row of the capped ones.
constexpr int kFileGroup = 130;
constexpr int kViewGroup = 131;
constexpr int kCreateVectorsGroup = 132;
constexpr int kEditVectorsGroup = 133;
constexpr int kToolpathListGroup = 134;
constexpr int kToolpathOperationsGroup = 135;
constexpr int kAlignGroup = 375;
constexpr int kCreateVectorsPerRow = 7;
constexpr int kToolpathOperationsPerRow = 6;
// The templates of the layer bar and of the toolpath list.
constexpr int kLayerBarTemplate = 413;
constexpr int kToolpathListTemplate = 200;
