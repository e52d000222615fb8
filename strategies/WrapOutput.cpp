/*
 * Works out the cylinder diameter and Z offset for a wrapped output run. Defaults come from the
 * material block, a job's own wrap settings override them, and the dialog callback has the last
 * word unless the job forbids changes. The results go into two reserved slots of the output
 * header.
 */
#include "strategies/WrapOutput.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathOutputHeader.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <cstdio>

namespace {

constexpr double kPi = 3.141592653589793;

} // namespace

QString WrapAngleText(double wrappedLength, double diameter)
{
    // The number is formatted separately and spliced in, so the loaded text never acts as a format
    // string. A length of 157.08 round a diameter of 50 gives 360.0.
    char number[64];
    std::snprintf(number, sizeof number, "%3.1f", wrappedLength / (diameter * kPi) * 360.0);
    QString text = kfxLoadString(526);
    const qsizetype at = text.indexOf(QStringLiteral("%3.1f"));
    if (at >= 0)
        text.replace(at, 5, QString::fromLatin1(number));
    return text;
}

bool ConfigureWrappedOutput(bool wrapX, mcToolpathOutputHeader* settings, const WrapDialogFunction& dialog)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document || !settings)
        return false;
    const QString section = QString::fromLatin1(kToolpathSaveFormSection);
    const QString key = QString::fromLatin1(kWrappedZOriginKey);
    bool zOnSurface = utGetProfileBool(section, key, false);

    if (GetRotaryWrapMode() != RW_OFF && GetRotaryWrapCircumference() > 0.00001f) {
        if (GetRotaryWrapMode() == RW_WRAP_X && !wrapX) {
            utMessageBoxId(725, MB_USERICON);
            return false;
        }
        if (GetRotaryWrapMode() == RW_WRAP_Y && wrapX) {
            utMessageBoxId(726, MB_USERICON);
            return false;
        }
    }

    const mcMaterialBlock& block = mcGetMaterialBlock();
    double length = 0.0;
    if (!block.IsUnset())
        length = wrapX ? block.GetBox().XLength() : block.GetBox().YLength();
    const double thickness = block.IsUnset() ? 0.0 : block.GetThickness();
    // The fallback treats the material thickness as the cylinder's radius.
    double diameter = 2.0 * thickness;
    bool ask = true;

    double jobDiameter = 0.0;
    bool jobZOnSurface = false, alongX = false, userCanChange = true;
    if (document->GetWrapParameters(&jobDiameter, &jobZOnSurface, &alongX, &userCanChange)) {
        // A job wrapped round the other axis keeps the fallback diameter, yet its Z choice and its
        // permission to ask still apply. Without a positive job diameter, a length of 314.16 gives
        // about 100.
        if (alongX == wrapX) {
            diameter = jobDiameter;
            if (!(diameter > 0.0))
                diameter = length / kPi;
        }
        zOnSurface = jobZOnSurface;
        ask = userCanChange;
    }

    if (ask) {
        WrapDialogRequest request;
        request.wrapX = wrapX;
        request.diameter = diameter;
        request.wrappedLength = length;
        request.zOnSurface = zOnSurface;
        request.inMM = InMM();
        if (!dialog || !dialog(request))
            return false;
        diameter = request.diameter;
        zOnSurface = request.zOnSurface;
    }

    settings->m_reserved[0] = diameter;
    // With diameter 100 and thickness 10, Z zero off the surface gives 50, and a bottom origin
    // lowers that to 40.
    settings->m_reserved[1] = zOnSurface ? 0.0 : diameter / 2.0;
    if (block.GetZOrigin() == Z_CENTRE)
        return false;
    if (block.GetZOrigin() == Z_BOTTOM)
        settings->m_reserved[1] -= thickness;
    utWriteProfileBool(section, key, zOnSurface);
    return true;
}
