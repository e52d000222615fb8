/*
 * Feeds a step script to a callback, one line at a time, and stops at the first step refused,
 * putting the line number in front of the callback's own message.
 */
#include "tools/kfxtool/kfxScriptLines.h"

#include <QFile>
#include <QTextStream>

bool kfxForEachScriptLine(const QString& path, const std::function<bool(const QStringList&, QString&)>& step,
                          QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // Counted before comments and blank lines are dropped, so that the number in an error
        // matches the line in the file.
        ++lineNo;
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString problem;
        if (!step(words, problem)) {
            error = QStringLiteral("line %1: %2").arg(lineNo).arg(problem);
            return false;
        }
    }
    return true;
}
