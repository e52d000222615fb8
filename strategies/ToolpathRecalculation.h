#pragma once
// Recalculate All without the forms: each strategy's recalculation of a toolpath from what it keeps (its Read
// function, then its calculator, not interactive, with a 2D preview, the toolpath replaced in place), by the
// toolpath's "EditingDialog" name. The program's form registry answers with these where a form registers no
// recalculation of its own; command-line tools recalculate through them directly.

#include <QString>

class mcToolpath;
class mcToolpathPosData;
class utProgressBar;

// False when reading or calculating fails; `progress` may be null.
using StrategyRecalculation = bool (*)(mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress);

// The recalculation of the form of that name (compared exactly), or null.
StrategyRecalculation FindStrategyRecalculation(const QString& editingDialog);
