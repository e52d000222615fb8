/*
 * Fills number fields in texts, makes the progress bar for long runs, and pairs the document's
 * lock call with its release over an object's lifetime.
 */
#include "forms/ui/uiEditFormSupport.h"

#include "util/ui/CSkinProgress.h"
#include "view2d/vcViewDocument.h"

namespace uiEditFormSupport {

QString FillNumbers(QString text, std::initializer_list<int> numbers)
{
    qsizetype from = 0;
    for (int n : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString digits = QString::number(n);
        text.replace(at, 2, digits);
        // The search goes on behind the inserted digits: "%d / %d" with 3 and 12 becomes "3 / 12".
        from = at + digits.size();
    }
    return text;
}

ProgressFactory StatusBarProgress()
{
    return [] {
        return std::unique_ptr<utProgressBar>(new CSkinProgress(QStringLiteral(" "), 100, 1, 0, 0, /*cancel=*/true));
    };
}

ModelUpdateLock::ModelUpdateLock(vcViewDocument* doc) : m_doc(doc)
{
    if (m_doc)
        m_doc->LockModelUpdates(true);
}

ModelUpdateLock::~ModelUpdateLock()
{
    if (m_doc)
        m_doc->LockModelUpdates(false);
}

} // namespace uiEditFormSupport
