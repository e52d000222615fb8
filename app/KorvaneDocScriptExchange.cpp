/*
 * Runs script steps that carry data in and out of a job: the clipboard to a file and back, plain
 * text to the clipboard, the selection to a vector file, an image file into the job. One function
 * compares the step's first word with the names it knows and returns false for another name,
 * leaving the result alone. Problems go through step.fail, which throws, and the code after a
 * failed check relies on it not returning.
 */
#include "app/KorvaneDocScriptExchange.h"

#include "app/KorvaneCadDoc.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QSaveFile>

namespace {

// QClipboard needs a QGuiApplication, so a plain QCoreApplication is refused before clipboard() is
// called.
QClipboard* NeedClipboard(const KorvaneDocScriptStep& step)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        step.fail(QStringLiteral("the clipboard needs a window-system application"));
    return QGuiApplication::clipboard();
}

// The limits count the step's own name: "clip-save FILE" is 2 words.
void Expect(const KorvaneDocScriptStep& step, int min, int max)
{
    if (step.words.size() < min || step.words.size() > max)
        step.fail(QStringLiteral("wrong number of words for \"%1\"").arg(step.words[0]));
}

} // namespace

bool KorvaneRunDocScriptExchangeStep(const KorvaneDocScriptStep& step, QJsonValue& result)
{
    const QString& name = step.words[0];
    const QString mime = QString::fromLatin1(KorvaneCadDoc::kClipboardMimeType);
    if (name == QLatin1String("clip-save")) {
        Expect(step, 2, 2);
        QClipboard* clipboard = NeedClipboard(step);
        const QMimeData* data = clipboard->mimeData();
        QJsonArray formats;
        if (data) {
            for (const QString& format : data->formats())
                formats.append(format);
            // Without this block no file is written, but the formats are still reported.
            if (data->hasFormat(mime)) {
                // QSaveFile replaces the target only at commit(), so a failed write leaves an
                // existing file as it was.
                QSaveFile file(step.path(step.words[1]));
                if (!file.open(QIODevice::WriteOnly) || file.write(data->data(mime)) < 0 || !file.commit())
                    step.fail(QStringLiteral("\"%1\" cannot be written").arg(step.words[1]));
            }
        }
        QJsonObject r;
        r[QStringLiteral("formats")] = formats;
        result = r;
    } else if (name == QLatin1String("clip-load")) {
        Expect(step, 2, 2);
        QClipboard* clipboard = NeedClipboard(step);
        QFile file(step.path(step.words[1]));
        if (!file.open(QIODevice::ReadOnly))
            step.fail(QStringLiteral("\"%1\" cannot be opened").arg(step.words[1]));
        // Made after the open check, since a throw from fail would leak it; setMimeData then takes
        // ownership.
        auto* data = new QMimeData;
        data->setData(mime, file.readAll());
        clipboard->setMimeData(data);
    } else if (name == QLatin1String("clip-text")) {
        QClipboard* clipboard = NeedClipboard(step);
        QString text = step.rest;
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        clipboard->setText(text);
    } else if (name == QLatin1String("export")) {
        Expect(step, 3, 3);
        static const QStringList kinds = {QStringLiteral("eps"), QStringLiteral("ai"), QStringLiteral("dxf")};
        // The list position is the kind handed to ExportSelection (eps 0, ai 1, dxf 2), so the
        // order of the list matters.
        const int kind = int(kinds.indexOf(step.words[1]));
        if (kind < 0)
            step.fail(QStringLiteral("an export is eps, ai or dxf"));
        result = step.doc->ExportSelection(kind, step.path(step.words[2]));
    } else if (name == QLatin1String("import-image")) {
        if (step.rest.isEmpty())
            step.fail(QStringLiteral("import-image needs a path"));
        result = step.doc->ImportBitmap(step.path(step.rest), true);
    } else {
        return false;
    }
    return true;
}
