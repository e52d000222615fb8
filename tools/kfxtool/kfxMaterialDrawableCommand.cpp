// kfxtool material-drawable (--flat | --wrap MODE) [--size W,H,T] [--origin X,Y] [--xy-origin 0-4] [--z-origin 0-2]
// [--inch] [--pen R,G,B] [--unset]: what a material block drawable draws into a recording view, with its box.

#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRecordingDrawView.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

// Declared ahead of its body because the command object below takes its address, while the body
// names that object for its usage errors.
int RunMaterialDrawable(const QStringList& args);
const kfxCommand s_materialDrawable("material-drawable",
                                    "material-drawable (--flat | --wrap MODE) [--size W,H,T] [--origin X,Y] "
                                    "[--xy-origin 0-4] [--z-origin 0-2] [--inch] [--pen R,G,B] [--unset]",
                                    RunMaterialDrawable);

// A comma-separated list of exactly `count` finite numbers.
bool ParseNumbers(const QString& text, int count, double* out)
{
    // Empty parts are kept by the split, so "1,,3" counts as three parts and then fails at the
    // empty middle one, while "1,2" fails the count when three are wanted.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return false;
    // Values are stored as they are parsed, so a bad later part leaves the earlier ones already
    // overwritten; the caller has to drop the array when this gives false.
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(out[i]))
            return false;
    }
    return true;
}

// Both bounds are inclusive. The output is written even on failure, with 0 for text that is no
// whole number, so it counts only when the result is true.
bool ParseInt(const QString& text, int low, int high, int* out)
{
    bool ok = false;
    *out = text.toInt(&ok);
    return ok && *out >= low && *out <= high;
}

int RunMaterialDrawable(const QStringList& args)
{
    bool flat = false;
    bool wrap = false;
    int mode = 0;
    double size[3] = {100, 100, 10};
    double origin[2] = {0, 0};
    int xyOrigin = BLC;
    int zOrigin = Z_TOP;
    bool inMM = true;
    bool unset = false;
    // Kept apart from the colour itself, so that "--pen 0,0,0" sets black while leaving the option
    // out keeps the drawable's own colour.
    bool hasPen = false;
    double pen[3] = {0, 0, 0};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the usage error, so the reads of the next argument stay inside the list.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--flat")) {
            flat = true;
        } else if (a == QLatin1String("--wrap") && hasValue) {
            wrap = true;
            // The full int range lets every whole number through to the wrapped drawable, whose
            // own verdict on the mode is printed as "valid".
            if (!ParseInt(args[++i], INT_MIN, INT_MAX, &mode))
                return kfxFail(QStringLiteral("--wrap needs a whole number"));
        } else if (a == QLatin1String("--size") && hasValue) {
            if (!ParseNumbers(args[++i], 3, size) || !(size[0] > 0) || !(size[1] > 0) || !(size[2] > 0))
                return kfxFail(QStringLiteral("--size needs three finite numbers above 0: W,H,T"));
        } else if (a == QLatin1String("--origin") && hasValue) {
            if (!ParseNumbers(args[++i], 2, origin))
                return kfxFail(QStringLiteral("--origin needs two finite numbers: X,Y"));
        } else if (a == QLatin1String("--xy-origin") && hasValue) {
            if (!ParseInt(args[++i], 0, 4, &xyOrigin))
                return kfxFail(QStringLiteral("--xy-origin must be 0 to 4"));
        } else if (a == QLatin1String("--z-origin") && hasValue) {
            if (!ParseInt(args[++i], 0, 2, &zOrigin))
                return kfxFail(QStringLiteral("--z-origin must be 0 to 2"));
        } else if (a == QLatin1String("--inch")) {
            inMM = false;
        } else if (a == QLatin1String("--unset")) {
            unset = true;
        } else if (a == QLatin1String("--pen") && hasValue) {
            hasPen = true;
            // The parts are read as doubles, so the floor comparison is what turns down 12.5 while
            // 12.0 passes; the range check keeps each value within one colour byte.
            if (!ParseNumbers(args[++i], 3, pen) || pen[0] < 0 || pen[0] > 255 || pen[1] < 0 || pen[1] > 255 ||
                pen[2] < 0 || pen[2] > 255 || pen[0] != std::floor(pen[0]) || pen[1] != std::floor(pen[1]) ||
                pen[2] != std::floor(pen[2]))
                return kfxFail(QStringLiteral("--pen needs three whole numbers 0 to 255: R,G,B"));
        } else {
            return kfxUsageError(s_materialDrawable);
        }
    }
    // Equal flags mean that neither or both kinds were asked for; exactly one is required.
    if (flat == wrap)
        return kfxUsageError(s_materialDrawable);

    mcMaterialBlock block;
    // With --unset the block is never set up, so the size and both origins have no effect and only
    // the units chosen by --inch reach it.
    if (!unset && !block.SetBlock(inMM, size[0], size[1], size[2], mcMBXYOrigin(xyOrigin),
                                  gePoint2(origin[0], origin[1]), mcMBZOrigin(zOrigin)))
        return kfxFail(QStringLiteral("the material block could not be set up"));
    if (unset)
        block.SetUnits(inMM, false);

    const COLORREF penColour = RGB(int(pen[0]), int(pen[1]), int(pen[2]));
    std::unique_ptr<y3dDrawable> drawable;
    // A flat block keeps these defaults, so the printed object has the same keys for both kinds.
    bool valid = true;
    double diameter = 0.0;
    if (flat) {
        auto d = std::make_unique<mcDrawableMaterialBlock>(&block);
        if (hasPen)
            d->SetColour(penColour);
        drawable = std::move(d);
    } else {
        auto d = std::make_unique<mcDrawableWrappedMaterialBlock>(&block, mode);
        if (hasPen)
            d->SetColour(penColour);
        // Read before the move below, which leaves d empty and the drawable reachable only through
        // its base type.
        valid = d->IsValid();
        diameter = d->GetDiameter();
        drawable = std::move(d);
    }
    mcRecordingDrawView view;
    const bool drew = drawable->Draw(&view);
    const geBox3& box = drawable->GetBoundingBox();
    QJsonValue boxJson = QJsonValue::Null;
    // An invalid box is printed as null; otherwise the three minimums come first, then the three
    // maximums.
    if (!box.IsInvalid())
        boxJson = QJsonArray{box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()};
    // Neither an invalid drawable nor a Draw that gives false ends the command early: both are
    // reported along with whatever calls the view recorded.
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("valid"), valid},
                                                  {QStringLiteral("diameter"), diameter},
                                                  {QStringLiteral("box"), boxJson},
                                                  {QStringLiteral("draw"), drew},
                                                  {QStringLiteral("calls"), view.CallsToJson()}}));
}

} // namespace
