#pragma once
// What the drawing tab and the toolpath tab write on their panel's background: the job size at the bottom of the
// drawing tab and the summary of the current toolpath in the toolpath tab. The painters draw these lines as they
// are; kfxtool panel-text prints them.

#include <QString>

#include <cstdint>
#include <vector>

class mcToolpath;
class mcToolpathPosData;

struct KorvanePanelLine
{
    int x = 0;
    int y = 0; // the top of the line's text, in panel pixels
    QString text;
    uint32_t rgb = 0; // 0xRRGGBB
};

struct KorvanePanelText
{
    bool drawn = false;
    std::vector<KorvanePanelLine> lines;
};

// Pixels at 96 dots per inch scaled to `dpi` and truncated.
int KorvanePanelScale(int pixels, double dpi);

// The job size of the drawing tab.
struct KorvaneJobSizeInput
{
    bool inch = false;
    double width = 0.0, height = 0.0, thickness = 0.0; // the material block's extents (0 without a block)
    int panelHeight = 0;
    double dpi = 96.0;
    bool hasGroups = true;
    bool formBelow = false;         // a form stands below the groups
    int minimumHeight = 560;        // at 96 dots per inch
    uint32_t darkColour = 0x536FD3; // the dark colour of the panel background
};
KorvanePanelText KorvaneJobSizeText(const KorvaneJobSizeInput& input);
// The three labels padded with blanks to one more than the longest.
std::vector<QString> KorvaneJobSizeLabels();

// The summary of the toolpath tab.
struct KorvaneSummaryInput
{
    mcToolpath* toolpath = nullptr; // the current toolpath; none draws nothing
    bool inch = false;
    double thickness = 0.0; // of the material block
    bool zeroAtBed = false; // the material's Z zero is at the machine bed
    bool formShown = false; // the toolpath tool box shows a form
    double dpi = 96.0;
    int valueColumnOffset = 0; // the widest value label plus 12
    int estimatedSeconds = 0;  // the estimated machining time
    uint32_t darkColour = 0x536FD3;
};
KorvanePanelText KorvaneToolpathSummaryText(const KorvaneSummaryInput& input);
// The value labels whose widest sets the value column.
std::vector<QString> KorvaneSummaryValueLabels();

// 75% and 50% of a colour with its hue kept.
uint32_t KorvaneScaleRgb(uint32_t rgb, double factor);
