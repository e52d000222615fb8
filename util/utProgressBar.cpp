/*
 * Keeps one process-wide factory for progress bars in a function-local static, which is built on
 * first use and so can be installed during static initialisation; creating a bar calls it, and
 * callers must expect null.
 */
#include "util/utProgressBar.h"

namespace {
utIndeterminateProgressFactory& Factory()
{
    static utIndeterminateProgressFactory factory;
    return factory;
}
} // namespace

utProgressBar::~utProgressBar() = default;

void utSetIndeterminateProgressFactory(utIndeterminateProgressFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<utProgressBar> utCreateIndeterminateProgress(const QString& caption, bool cancel, bool bounce,
                                                             unsigned sweepMs)
{
    if (!Factory())
        return nullptr;
    return Factory()(caption, cancel, bounce, sweepMs);
}
