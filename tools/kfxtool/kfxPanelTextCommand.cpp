// kfxtool panel-text: what the drawing tab and the toolpath tab write on their panel's background.
//
//   panel-text job-size (--mm|--inch) --box X0,Y0,Z0,X1,Y1,Z1 --height H [--dpi D] [--form-below]
//       The job size of a panel H pixels high (--form-below: a form stands below the groups).
//   panel-text summary TOOLPATH [--inch] [--size W,H,T] [--z-origin N] [--dpi D] [--value-offset P]
//       The summary of the toolpath archive as the current toolpath of a job with that block (Z origin 0 top,
//       1 centre, 2 bottom). P is the value column's offset from the value labels (the painter measures the widest
//       value label in the screen's font plus 12; here 7 pixels a character plus 12 unless given).
//
// Prints {"drawn", "lines": [{"x", "y", "text"[, "colour"]}]}, positions in panel pixels, lines in drawing order.

#include "app/KorvanePanelTexts.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

int RunPanelText(const QStringList& args);
const kfxCommand s_panelText("panel-text",
                             "panel-text job-size (--mm|--inch) --box X0,Y0,Z0,X1,Y1,Z1 --height H [--dpi D] "
                             "[--form-below] | panel-text summary TOOLPATH [--inch] [--size W,H,T] [--z-origin N] "
                             "[--dpi D] [--value-offset P]",
                             RunPanelText);

std::optional<std::vector<double>> Numbers(const QString& text, int count)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    std::vector<double> values;
    for (const QString& part : parts) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 1e9)
            return std::nullopt;
        values.push_back(v);
    }
    return values;
}

QString Hex(uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

int Print(const KorvanePanelText& text, bool withColour)
{
    QJsonArray lines;
    for (const KorvanePanelLine& line : text.lines) {
        QJsonObject item{{"x", line.x}, {"y", line.y}, {"text", line.text}};
        if (withColour)
            item[QStringLiteral("colour")] = Hex(line.rgb);
        lines.append(item);
    }
    return kfxPrintJson(QJsonDocument(QJsonObject{{"drawn", text.drawn}, {"lines", lines}}));
}

// Reads the value after args[i] as a number in [low, high].
bool NumberOption(const QStringList& args, qsizetype& i, double low, double high, double& value)
{
    bool ok = false;
    value = i + 1 < args.size() ? args[i + 1].toDouble(&ok) : 0.0;
    ++i;
    return ok && std::isfinite(value) && value >= low && value <= high;
}

int RunJobSize(const QStringList& args)
{
    KorvaneJobSizeInput input;
    std::optional<bool> inch;
    bool haveBox = false, haveHeight = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        double v = 0.0;
        if (a == QLatin1String("--mm") || a == QLatin1String("--inch")) {
            if (inch)
                return kfxFail(QStringLiteral("give one of --mm and --inch"));
            inch = a == QLatin1String("--inch");
        } else if (a == QLatin1String("--box")) {
            const auto box = i + 1 < args.size() ? Numbers(args[i + 1], 6) : std::nullopt;
            ++i;
            if (!box)
                return kfxFail(QStringLiteral("--box needs six numbers X0,Y0,Z0,X1,Y1,Z1"));
            const std::vector<double>& b = *box;
            input.width = std::abs(b[3] - b[0]);
            input.height = std::abs(b[4] - b[1]);
            input.thickness = std::abs(b[5] - b[2]);
            haveBox = true;
        } else if (a == QLatin1String("--height")) {
            if (!NumberOption(args, i, 0, 100000, v) || v != std::floor(v))
                return kfxFail(QStringLiteral("--height needs a whole number of pixels from 0 to 100000"));
            input.panelHeight = int(v);
            haveHeight = true;
        } else if (a == QLatin1String("--dpi")) {
            if (!NumberOption(args, i, 1, 10000, v))
                return kfxFail(QStringLiteral("--dpi needs a number from 1 to 10000"));
            input.dpi = v;
        } else if (a == QLatin1String("--form-below")) {
            input.formBelow = true;
        } else {
            return kfxUsageError(s_panelText);
        }
    }
    if (!inch || !haveBox || !haveHeight)
        return kfxUsageError(s_panelText);
    input.inch = *inch;
    return Print(KorvaneJobSizeText(input), false);
}

int RunSummary(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_panelText);
    bool inch = false;
    std::optional<std::vector<double>> size;
    int zOrigin = Z_TOP;
    double dpi = 96.0;
    std::optional<int> offset;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        double v = 0.0;
        if (a == QLatin1String("--inch")) {
            inch = true;
        } else if (a == QLatin1String("--size")) {
            size = i + 1 < args.size() ? Numbers(args[i + 1], 3) : std::nullopt;
            ++i;
            if (!size || (*size)[0] <= 0 || (*size)[1] <= 0 || (*size)[2] <= 0)
                return kfxFail(QStringLiteral("--size needs three positive numbers W,H,T"));
        } else if (a == QLatin1String("--z-origin")) {
            if (!NumberOption(args, i, 0, 2, v) || v != std::floor(v))
                return kfxFail(QStringLiteral("--z-origin needs 0, 1 or 2"));
            zOrigin = int(v);
        } else if (a == QLatin1String("--dpi")) {
            if (!NumberOption(args, i, 1, 10000, dpi))
                return kfxFail(QStringLiteral("--dpi needs a number from 1 to 10000"));
        } else if (a == QLatin1String("--value-offset")) {
            if (!NumberOption(args, i, 0, 10000, v) || v != std::floor(v))
                return kfxFail(QStringLiteral("--value-offset needs a whole number of pixels"));
            offset = int(v);
        } else {
            return kfxUsageError(s_panelText);
        }
    }
    // The job: its units first, so that the archive reads into them, then its block.
    kfxSetUpMillimetreJob();
    if (inch) {
        utSetInMM(false);
        mcGetMaterialBlock().SetUnits(false, false);
    }
    if (size)
        mcGetMaterialBlock().SetBlock(!inch, (*size)[0], (*size)[1], (*size)[2], BLC, gePoint2(0.0, 0.0),
                                      mcMBZOrigin(zOrigin));
    else
        mcGetMaterialBlock().SetZOrigin(mcMBZOrigin(zOrigin));
    QString error;
    std::unique_ptr<mcToolpath> toolpath = kfxReadToolpathArchive(args[1], error);
    if (!toolpath)
        return kfxFail(error);
    KorvaneSummaryInput input;
    input.toolpath = toolpath.get();
    input.inch = inch;
    const mcMaterialBlock& block = mcGetMaterialBlock();
    input.thickness = block.IsUnset() ? 0.0 : block.GetThickness();
    input.zeroAtBed = block.GetZOrigin() == Z_BOTTOM;
    input.dpi = dpi;
    if (offset) {
        input.valueColumnOffset = *offset;
    } else {
        qsizetype longest = 0;
        for (const QString& label : KorvaneSummaryValueLabels())
            longest = std::max(longest, label.size());
        input.valueColumnOffset = int(longest) * 7 + 12;
    }
    return Print(KorvaneToolpathSummaryText(input), true);
}

int RunPanelText(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_panelText);
    if (args[0] == QLatin1String("job-size"))
        return RunJobSize(args);
    if (args[0] == QLatin1String("summary"))
        return RunSummary(args);
    return kfxUsageError(s_panelText);
}

} // namespace
