/*
 * Turns a one-line tool description into a tool object. The text is split into a type word and a
 * map of values, the numbers are read from the map with defaults and lower limits, and the common
 * cutting data is filled in. The type word then picks the class to build and the shape values it
 * gets. The first problem found sets the error text and ends the parse with null, so later steps
 * can rely on the earlier checks.
 */
#include "tools/kfxtool/kfxToolKeySpec.h"

#include "machining/mcBallNoseTool.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcFormTool.h"
#include "machining/mcRadiusedEndMillTool.h"
#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"

#include <QMap>
#include <QStringList>

#include <cmath>

namespace {

// Spelled in lower case because the words of the spec are lowered before they are compared. A word
// added here also needs a branch in the parser, or it falls through to the radiused engraving tool
// at the end.
const char* const kTypes[] = {"endmill",           "radiusedendmill", "ballnose", "vbit",       "engraving",
                              "radiusedengraving", "formtool",        "drill",    "diamonddrag"};
const char* const kKeys[] = {"diameter", "angle",  "flat",      "stepdown", "stepover", "clearstepover",
                             "feed",     "plunge", "rateunits", "spindle",  "number",   "name"};

bool Known(const char* const* list, size_t n, const QString& word)
{
    for (size_t i = 0; i < n; ++i)
        if (word == QLatin1String(list[i]))
            return true;
    return false;
}

} // namespace

std::unique_ptr<mcTool> kfxParseToolKeySpec(const QString& spec, bool inMM, QString& error)
{
    // Without a colon the whole text is the type; that passes the type check but then fails for
    // want of a diameter.
    const qsizetype colon = spec.indexOf(u':');
    const QString type = (colon < 0 ? spec : spec.left(colon)).trimmed().toLower();
    if (!Known(kTypes, std::size(kTypes), type)) {
        error = QStringLiteral("not a tool type: %1").arg(type);
        return nullptr;
    }
    QMap<QString, QString> values;
    if (colon >= 0) {
        // Items are cut at commas, so a name cannot contain one. Empty items, as left by a
        // trailing comma, are skipped.
        for (const QString& item : spec.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            // Only the first equals sign separates, so a value may hold further ones.
            const qsizetype eq = item.indexOf(u'=');
            const QString key = item.left(eq).trimmed().toLower();
            if (eq < 0 || !Known(kKeys, std::size(kKeys), key)) {
                error = QStringLiteral("not a tool key=value: %1").arg(item);
                return nullptr;
            }
            // A key given twice keeps its last value.
            values.insert(key, item.mid(eq + 1).trimmed());
        }
    }
    // A number of the spec; `min` the lowest value allowed (exclusive when `above`).
    auto number = [&](const char* key, double def, double min, bool above, double& out) {
        // The default is set before the lookup and is not checked against the limit.
        out = def;
        const auto it = values.constFind(QLatin1String(key));
        if (it == values.constEnd())
            return true;
        bool ok = false;
        out = it->toDouble(&ok);
        // The conversion accepts words such as "inf" and "nan", hence the separate test for a
        // finite number.
        if (!ok || !std::isfinite(out) || (above ? out <= min : out < min)) {
            error = QStringLiteral("bad %1: %2").arg(QLatin1String(key), *it);
            return false;
        }
        return true;
    };
    auto need = [&](const char* key) {
        if (values.contains(QLatin1String(key)))
            return true;
        error = QStringLiteral("%1 needs %2").arg(type, QLatin1String(key));
        return false;
    };

    double diameter = 0, angle = 0, flat = 0, stepdown = 0, stepover = 0, clear = 0, feed = 0, plunge = 0;
    // Whole-number values are read as doubles too, since the reader above writes to a double; they
    // are converted when the data is filled.
    double rateUnits = 0, spindle = 0, toolNumber = 0;
    // Read before the rest because the stepover defaults depend on it: a diameter of 6 gives 2.4.
    if (!need("diameter") || !number("diameter", 0.0, 0.0, true, diameter))
        return nullptr;
    // The chain stops at the first bad value, so the error names that one.
    if (!number("angle", 0.0, 0.0, false, angle) || !number("flat", 0.0, 0.0, false, flat) ||
        !number("stepdown", inMM ? 1.0 : 0.04, 0.0, true, stepdown) ||
        !number("stepover", 0.4 * diameter, 0.0, true, stepover) ||
        !number("clearstepover", 0.4 * diameter, 0.0, true, clear) || !number("feed", 1000.0, 0.0, true, feed) ||
        !number("plunge", 300.0, 0.0, true, plunge) || !number("rateunits", 1.0, 0.0, false, rateUnits) ||
        !number("spindle", 18000.0, 0.0, false, spindle) || !number("number", 1.0, 0.0, false, toolNumber))
        return nullptr;
    // Negative values were refused above, so this leaves the whole numbers up to FEET_MIN; 2.5
    // fails the floor test. The cast to the enum below depends on it.
    if (rateUnits > FEET_MIN || rateUnits != std::floor(rateUnits)) {
        error = QStringLiteral("rateunits lies in 0 to 5");
        return nullptr;
    }

    mcToolData data;
    data.m_inMM = inMM;
    data.m_diameter = diameter;
    data.m_stepdown = stepdown;
    data.m_stepover = stepover;
    data.m_clearStepover = clear;
    data.m_feedRate = feed;
    data.m_plungeRate = plunge;
    data.m_rateUnits = mcFeedRateUnits(int(rateUnits));
    // The conversion drops a fraction: 12000.7 becomes 12000.
    data.m_spindleSpeed = int32_t(spindle);
    data.m_toolNumber = int32_t(toolNumber);
    data.SetName(values.value(QStringLiteral("name"), type).toUtf8().constData());

    const bool angled = type == QLatin1String("vbit") || type == QLatin1String("engraving") ||
                        type == QLatin1String("radiusedengraving") || type == QLatin1String("diamonddrag");
    if (angled && (!need("angle") || !(angle > 0.0 && angle < 180.0))) {
        // A missing angle has already set its own message, which is kept. The range message is for
        // an angle that was given but lies outside; this counts on the caller passing in an empty
        // error.
        if (error.isEmpty())
            error = QStringLiteral("the angle of a %1 lies between 0 and 180 degrees").arg(type);
        return nullptr;
    }
    if (type == QLatin1String("endmill"))
        return std::make_unique<mcEndMillTool>(data, 0.0, false);
    if (type == QLatin1String("ballnose"))
        return std::make_unique<mcBallNoseTool>(data);
    if (type == QLatin1String("vbit"))
        return std::make_unique<mcVBitTool>(angle, data);
    if (type == QLatin1String("engraving"))
        return std::make_unique<mcEngravingTool>(angle, flat, data);
    // The angle is not required here, so a drill without one gets 0.
    if (type == QLatin1String("drill"))
        return std::make_unique<mcDrillTool>(data, angle);
    if (type == QLatin1String("formtool"))
        return std::make_unique<mcFormTool>(static_cast<const vdContour*>(nullptr), data);
    // Asks the map whether flat was given, because a flat of 0 and no flat both leave 0 in the
    // variable.
    if (type == QLatin1String("diamonddrag"))
        return std::make_unique<mcDiamondDragTool>(
            values.contains(QStringLiteral("flat")) ? flat : (inMM ? 0.1 : 0.004), angle, data);
    // Only the two radiused types get this far, and both need the flat.
    if (!need("flat"))
        return nullptr;
    if (type == QLatin1String("radiusedendmill")) {
        if (!(flat < diameter)) {
            error = QStringLiteral("the flat of a radiusedendmill lies below its diameter");
            return nullptr;
        }
        // Diameter 6 with flat 2 gives a corner radius of 2; flat 0 gives 3, half the diameter.
        return std::make_unique<mcRadiusedEndMillTool>((diameter - flat) / 2.0, data);
    }
    // The flat is a diameter, so it is halved: a flat of 1 gives 0.5.
    return std::make_unique<mcRadiusedEngravingTool>(angle, flat / 2.0, data);
}
