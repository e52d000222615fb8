/*
 * Builds proposed toolpath names from a string table format and a process-wide number.
 * MakeDefaultToolpathName works on a reference to the counter, so numbers it skips stay skipped
 * for later calls in the same run.
 */
#include "strategies/ToolpathDefaultName.h"

#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"

#include <array>

int& ToolpathNameCounterValue(ToolpathNameCounter counter)
{
    static std::array<int, ToolpathNameCounterCount> counters = [] {
        std::array<int, ToolpathNameCounterCount> start{};
        start.fill(1);
        return start;
    }();
    return counters.at(size_t(counter));
}

QString FormatToolpathName(unsigned formatStringId, int number)
{
    QString name = kfxLoadString(formatStringId);
    const qsizetype at = name.indexOf(QLatin1String("%d"));
    if (at >= 0)
        name.replace(at, 2, QString::number(number));
    return name;
}

QString MakeDefaultToolpathName(unsigned formatStringId, ToolpathNameCounter counter)
{
    int& value = ToolpathNameCounterValue(counter);
    QString name;
    if (value >= kLastToolpathNameNumber)
        return name;
    name = FormatToolpathName(formatStringId, value);
    const mcToolpathManager& manager = mcGetToolpathManager();
    // With the counter at 3 and names 3 and 4 taken, this stops at 5 and leaves the counter there.
    // A format without "%d" gives the same text again, so a taken name drives the counter to 99.
    while (manager.NameExists(name)) {
        ++value;
        if (value >= kLastToolpathNameNumber)
            break;
        name = FormatToolpathName(formatStringId, value);
    }
    return name;
}
