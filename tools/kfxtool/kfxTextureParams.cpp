/*
 * Ties setting names to the fields of a texture toolpath record, so that text values can be
 * written into it, corrected and printed back. The setters from kfxTextureParams write straight
 * into the record, so it must outlive them; kfxFinishTextureParams runs after the last of them,
 * since setters apply no limits.
 */
#include "tools/kfxtool/kfxTextureParams.h"

#include "strategies/TextureToolpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A random setting's value through a double; the ratios stay.
kfxCalcParam RandomValue(const char* name, utRandomValue& field)
{
    auto scratch = std::make_shared<double>(0.0);
    const kfxCalcParam number = kfxCalcField(name, *scratch);
    // The lambda shares ownership of the scratch double, because the inner setter writes to it
    // long after this function has returned. The field changes only when the text was accepted.
    return {number.name, [number, scratch, &field](const QString& value) {
                if (!number.set(value))
                    return false;
                field.SetValue(*scratch);
                return true;
            }};
}

} // namespace

std::vector<kfxCalcParam> kfxTextureParams(TextureToolpathData& data)
{
    return {
        kfxCalcField("Name", data.Name),
        kfxCalcField("StartDepth", data.StartDepth),
        RandomValue("Length", data.Length),
        RandomValue("Depth", data.Depth),
        RandomValue("Stepover", data.Stepover),
        RandomValue("Overlap", data.Overlap),
        RandomValue("Angle", data.Angle),
        kfxCalcField("LengthSliderVal", data.LengthSlider),
        kfxCalcField("DepthSliderVal", data.DepthSlider),
        kfxCalcField("StepoverSliderVal", data.StepoverSlider),
        kfxCalcField("OverlapSliderVal", data.OverlapSlider),
        kfxCalcField("SelectionIsPattern", data.SelectionIsPattern),
        kfxCalcField("ProjectToolpath", data.ProjectToolpath),
    };
}

void kfxFinishTextureParams(TextureToolpathData& data)
{
    // Only the upper end is limited: with a cap of 0.99, 1.2 becomes 0.99 and 0.5 stays.
    if (data.Overlap.GetValue() > kMaxTextureOverlap)
        data.Overlap.SetValue(kMaxTextureOverlap);
    // A depth entered as -2 is stored as 2.
    data.StartDepth = std::fabs(data.StartDepth);
}

QJsonObject kfxTextureSettingsJson(const TextureToolpathData& data)
{
    return {
        {QStringLiteral("Length"), data.Length.GetValue()},
        {QStringLiteral("Depth"), data.Depth.GetValue()},
        {QStringLiteral("Stepover"), data.Stepover.GetValue()},
        {QStringLiteral("Overlap"), data.Overlap.GetValue()},
        {QStringLiteral("Angle"), data.Angle.GetValue()},
        {QStringLiteral("LengthSliderVal"), data.LengthSlider},
        {QStringLiteral("DepthSliderVal"), data.DepthSlider},
        {QStringLiteral("StepoverSliderVal"), data.StepoverSlider},
        {QStringLiteral("OverlapSliderVal"), data.OverlapSlider},
    };
}
