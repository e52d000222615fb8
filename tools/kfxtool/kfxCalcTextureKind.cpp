// kfxtool calc texture: a vector texture of the job as a new texture form calculates it. Each calculation starts
// from a new form's settings (kfxTextureParams.h: the defaults, the form's settings section "uiTextureForm", the
// default name "Textura %d") with the --param list applied; then the form's Calcular runs: its check
// (ValidateTextureInput: Length and Stepover above 0, the tool's check with its message) and the slider table
// into the ratios, and CalculateTextureToolpath under a progress bar captioned "A calcular ...". A failed check
// calculates nothing. --tool is the texture tool (needed).
//
// Kind option --runs N (1 by default, 1 to 1000): N calculations one after another in this one process, each by a
// new form, so that each continues the random sequence of the one before; the result is the last one's.

#include "engines/vdProgress.h"
#include "resources/kfxStringTable.h"
#include "strategies/TextureToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "tools/kfxtool/kfxTextureParams.h"

namespace {

constexpr int kMaxRuns = 1000;

mcToolpath* RunTextureOnce(kfxCalcContext& context)
{
    TextureToolpathData data;
    ReadTextureFormSettings(data);
    const QString name = MakeDefaultToolpathName(kTextureNameFormat, TextureNameCounter);
    if (!name.isEmpty())
        data.Name = name;
    if (!kfxApplyCalcParams(context, kfxTextureParams(data)))
        return nullptr;
    kfxFinishTextureParams(data);
    if (!ValidateTextureInput(data, context.tool))
        return nullptr;
    ApplyTextureSliders(data);
    vdProgress progress(kfxLoadString(kTextureCalculatingCaption));
    return CalculateTextureToolpath(context.interactive, data, context.setup, context.tool, &progress);
}

mcToolpath* RunTexture(kfxCalcContext& context)
{
    int runs = 1;
    for (const auto& [name, value] : context.options) {
        if (name != QLatin1String("runs"))
            continue;
        bool ok = false;
        runs = value.trimmed().toInt(&ok);
        if (!ok || runs < 1 || runs > kMaxRuns) {
            context.Fail(QStringLiteral("--runs takes a count from 1 to %1: %2").arg(kMaxRuns).arg(value));
            return nullptr;
        }
    }
    if (!context.tool) {
        context.Fail(QStringLiteral("kind texture needs the texture tool (--tool)"));
        return nullptr;
    }
    mcToolpath* result = nullptr;
    for (int run = 0; run < runs && !context.Failed(); ++run)
        result = RunTextureOnce(context);
    return context.Failed() ? nullptr : result;
}

const kfxCalcKind s_texture("texture", RunTexture, {QStringLiteral("runs")});

} // namespace
