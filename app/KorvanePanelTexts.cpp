/*
 * Lays out the text of two panels as positioned, coloured lines without painting anything. Each
 * layout function takes its settings from an input struct, returns an empty result with `drawn`
 * false when the text must not show, and otherwise fills `lines` from top to bottom. Wording comes
 * from the string table by number. For the summary, the caller first measures the texts of
 * KorvaneSummaryValueLabels and passes the resulting column offset in.
 */
#include "app/KorvanePanelTexts.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "util/utFormat.h"

#include <algorithm>
#include <cmath>

namespace {

QString UnitsName(bool inch)
{
    return kfxLoadString(inch ? 126 : 125);
}

QString Length(double value, bool inch)
{
    return utFormatDouble(value, 3, inch ? 4 : 3, 1);
}

// A tolerance: one decimal more than lengths, all of them shown.
QString Tolerance(double value, bool inch)
{
    // This gives five decimals for inches and four otherwise.
    const int decimals = (inch ? 4 : 3) + 1;
    return utFormatDouble(value, 3, decimals, decimals);
}

} // namespace

int KorvanePanelScale(int pixels, double dpi)
{
    // At 120 dots per inch, 10 pixels come to 12.5 and are returned as 12.
    return int(double(pixels) * dpi / 96.0);
}

uint32_t KorvaneScaleRgb(uint32_t rgb, double factor)
{
    double c[3] = {double((rgb >> 16) & 0xFF) * factor, double((rgb >> 8) & 0xFF) * factor,
                   double(rgb & 0xFF) * factor};
    const double top = std::max({c[0], c[1], c[2]});
    // When a channel passes 255, all three shrink by the same ratio; clamping that channel alone
    // would shift the hue. For example 0x806040 times 2.5 gives 320, 240 and 160, which become
    // 255, 191 and 127. Factors up to 1 never get here.
    if (top > 255.0)
        for (double& v : c)
            v = v * 255.0 / top;
    uint32_t out = 0;
    for (double v : c)
        out = (out << 8) | uint32_t(std::clamp(int(v), 0, 255));
    return out;
}

std::vector<QString> KorvaneJobSizeLabels()
{
    std::vector<QString> labels = {kfxLoadString(166), kfxLoadString(167), kfxLoadString(168)};
    qsizetype longest = 0;
    for (const QString& label : labels)
        longest = std::max(longest, label.size());
    // Padding to a common length gives the axis letters that follow the same character position in
    // each line.
    for (QString& label : labels)
        label = label.leftJustified(longest + 1, u' ');
    return labels;
}

KorvanePanelText KorvaneJobSizeText(const KorvaneJobSizeInput& input)
{
    KorvanePanelText out;
    // The form below the groups needs the room.
    if (input.hasGroups && input.formBelow)
        return out;
    const int g = KorvanePanelScale(10, input.dpi);
    // The minimum grows with the truncated gap g, not with the exact dpi: at 120 dots per inch g
    // is 12 and 560 becomes 672. At 96 or below it stays as given.
    const int needed = g > 10 ? input.minimumHeight * g / 10 : input.minimumHeight;
    const int h = input.panelHeight;
    // The block starts nine gaps above the panel's bottom, and what is left above it must still
    // hold the minimum height. With g at 10 and a minimum of 560, the panel has to be at least 650
    // high.
    if (h - 9 * g < needed)
        return out;
    out.drawn = true;
    // The default 0x536FD3 becomes 0x3E539E here.
    const uint32_t colour = KorvaneScaleRgb(input.darkColour, 0.75);
    const std::vector<QString> labels = KorvaneJobSizeLabels();
    const QString units = UnitsName(input.inch);
    out.lines.push_back({g, h - 9 * g, kfxLoadString(165), colour});
    const char* axes[] = {"(X): ", "(Y): ", "(Z): "};
    const double values[] = {input.width, input.height, input.thickness};
    // The sizes stand 7, 5 and 3 gaps above the bottom, indented one gap further than the heading.
    for (int i = 0; i < 3; ++i)
        out.lines.push_back(
            {2 * g, h - (7 - 2 * i) * g,
             labels[size_t(i)] + QLatin1String(axes[i]) + Length(values[i], input.inch) + QLatin1Char(' ') + units,
             colour});
    return out;
}

std::vector<QString> KorvaneSummaryValueLabels()
{
    std::vector<QString> labels;
    // These are the labels that KorvaneToolpathSummaryText passes to `pair`. A label added there
    // has to be added here too, or its text may run into the value column.
    for (unsigned id : {181u, 271u, 171u, 172u, 173u, 215u, 216u, 217u, 170u, 763u, 764u})
        labels.push_back(kfxLoadString(id));
    return labels;
}

KorvanePanelText KorvaneToolpathSummaryText(const KorvaneSummaryInput& input)
{
    KorvanePanelText out;
    mcToolpath* toolpath = input.toolpath;
    if (input.formShown || !toolpath)
        return out;
    out.drawn = true;
    // At 96 dots per inch the heading is at 375, the toolpath's name at 400 and the tool at 425;
    // after that y moves on by L, or by L and a third between groups.
    const int top = KorvanePanelScale(375, input.dpi);
    const int L = KorvanePanelScale(20, input.dpi);
    const int labelX = 10;
    const int valueLabelX = 20;
    const int valueX = valueLabelX + input.valueColumnOffset;
    const uint32_t colour = KorvaneScaleRgb(input.darkColour, 0.5);
    const bool inch = input.inch;
    const QString units = UnitsName(inch);
    auto add = [&out](int x, int y, const QString& text, uint32_t rgb) { out.lines.push_back({x, y, text, rgb}); };
    // Writes a label and its value as two separate lines at the same height, so that the values
    // align in their own column.
    auto pair = [&](int y, unsigned label, const QString& value, uint32_t rgb) {
        add(valueLabelX, y, kfxLoadString(label), rgb);
        add(valueX, y, value, rgb);
    };

    // 1. - 2.
    int y = top;
    add(labelX, y, kfxLoadString(169), colour);
    add(valueLabelX, y + L + 5, toolpath->GetName(), colour);
    // 3. - 7. The tool.
    y = top + 2 * L + 10;
    const mcTool* tool = toolpath->GetTool();
    // A toolpath without a tool still gets its tool lines, with zeros and empty texts, so the
    // lines below keep their places.
    const mcToolData* data = tool ? &tool->GetToolData() : nullptr;
    const QString toolName = data && data->GetName() ? QString::fromUtf8(data->GetName()) : QString();
    add(valueLabelX, y, kfxLoadString(180) + QLatin1Char(' ') + toolName, colour);
    const QString rateUnits = data ? data->GetRateUnitsText() : QString();
    y += L;
    pair(y, 181, QString::number(data ? data->m_toolNumber : 0), colour);
    y += L;
    pair(y, 171, Length(data ? data->m_feedRate : 0.0, inch) + QLatin1Char(' ') + rateUnits, colour);
    y += L;
    pair(y, 172, Length(data ? data->m_plungeRate : 0.0, inch) + QLatin1Char(' ') + rateUnits, colour);
    y += L;
    pair(y, 173, QString::number(data ? data->m_spindleSpeed : 0) + QLatin1Char(' ') + kfxLoadString(218), colour);
    // 8. - 10. The material setup and the depths.
    y += L + L / 3;
    const mcToolpathPosData& setup = toolpath->GetPosData();
    pair(y, 215,
         utFormatDouble(setup.m_homeX, 3, 0, 0) + QLatin1Char(',') + utFormatDouble(setup.m_homeY, 3, 0, 0) +
             QLatin1Char(',') + utFormatDouble(setup.m_homeZ, 3, 0, 0),
         colour);
    y += L;
    pair(y, 216, Length(setup.GetSafeZ(), inch) + QLatin1Char(' ') + units, colour);
    const double lowestZ = toolpath->GetMoveStatistics().m_lowestZ;
    y += L;
    pair(y, 271, Length(lowestZ, inch) + QLatin1Char(' ') + units, colour);
    // 11.
    y += L + L / 3;
    pair(y, 217, utFormatTime(input.estimatedSeconds), colour);
    // 12.
    y += L / 3 + L;
    // With zero at the bed, Z counts up from the bed, so a thickness of 20 and a lowest Z of 5
    // give a depth of 15. With zero at the top, a lowest Z of -5 gives 5.
    const double depth = input.zeroAtBed ? input.thickness - lowestZ : -lowestZ;
    pair(y, 170, Length(depth, inch) + QLatin1Char(' ') + units, 0x963232);
    // 13. - 14. Tolerances that differ from the default.
    const QString twoD = toolpath->ParameterExists(QStringLiteral("_2dToolpathTolerance"), UTP_DOUBLE)
                             ? QStringLiteral("_2dToolpathTolerance")
                             : QStringLiteral("_KerfixToolpathTolerance");
    y += L;
    // The choice of `twoD` falls back to the second name without testing it, so the parameter may
    // still be absent here.
    if (toolpath->ParameterExists(twoD, UTP_DOUBLE)) {
        const double tolerance = toolpath->GetDouble(twoD, 0.0, false);
        if (ToleranceDiffersFromDefault(tolerance, !inch)) {
            pair(y, 764, Tolerance(tolerance, inch) + QLatin1Char(' ') + units, 0x323296);
            // y moves on only when this line was written; otherwise the 3D tolerance takes its
            // place and no gap is left.
            y += L;
        }
    }
    const QString threeD = QStringLiteral("_3dToolpathTolerance");
    if (toolpath->ParameterExists(threeD, UTP_DOUBLE)) {
        const double tolerance = toolpath->GetDouble(threeD, 0.0, false);
        if (ToleranceDiffersFromDefault(tolerance, !inch))
            pair(y, 763, Tolerance(tolerance, inch) + QLatin1Char(' ') + units, 0x323296);
    }
    return out;
}
