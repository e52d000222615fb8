// kfxtool array FIXTURE (rect ROWS COLS gaps|distance DX DY | circ COUNT total|step ANGLE CX CY [norotate])
//                [--inch] [--cancel-after N]
// The array copy form on a job whose layer "Camada 1" holds the fixture's contours, all selected: the values
// typed into the form's edits as given, the radios and the rotate box set, then "Copiar" pressed once. With
// --cancel-after the progress bar reports Cancel after the N-th copy (N at least 1).
//
// Prints {"canCopy":b,"copies":[{"matrix":[a,b,c,d,e,f]}],"selected":n,"undoSteps":k,"fixture":TEXT}: the
// enabling rule before the press, each copy's transform in run order (x' = a x + b y + c, y' = d x + e y + f),
// the number of selected objects and of undo steps afterwards, and the contours of every object of the job
// (the originals, then the copies).

#include "drawing/vcSelectionList.h"
#include "forms/ui/BlockCopyForm.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFormJob.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

int RunArray(const QStringList& args);
const kfxCommand s_array("array",
                         "array FIXTURE (rect ROWS COLS gaps|distance DX DY | circ COUNT total|step ANGLE CX CY "
                         "[norotate]) [--inch] [--cancel-after N]",
                         RunArray, true);

int RunArray(const QStringList& given)
{
    QStringList args = given;
    bool inch = false;
    int cancelAfter = 0;
    for (qsizetype i = 1; i < args.size();) {
        if (args[i] == QLatin1String("--inch")) {
            inch = true;
            args.removeAt(i);
        } else if (args[i] == QLatin1String("--cancel-after")) {
            bool ok = false;
            cancelAfter = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
            if (!ok || cancelAfter < 1)
                return kfxFail(QStringLiteral("--cancel-after needs a whole number of copies, at least 1"));
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    const bool circ = (args.size() == 7 || (args.size() == 8 && args[7] == QLatin1String("norotate"))) &&
                      args[1] == QLatin1String("circ") &&
                      (args[3] == QLatin1String("total") || args[3] == QLatin1String("step"));
    // rect ROWS COLS gaps|distance DX DY: the mode word stands after the two counts.
    const bool rectShape = args.size() == 7 && args[1] == QLatin1String("rect") &&
                           (args[4] == QLatin1String("gaps") || args[4] == QLatin1String("distance"));
    if (!rectShape && !circ)
        return kfxUsageError(s_array);

    kfxFormJob job(inch);
    QString error;
    if (!job.AddFixture(args[0], &error))
        return kfxFail(error);
    BlockCopyForm form(&job.Doc());
    if (!form.Create(BlockCopyForm::kTemplateId, job.FormParent()))
        return kfxFail(QStringLiteral("the array copy form cannot be made"));
    if (cancelAfter > 0)
        form.SetProgressFactory([cancelAfter] { return std::make_unique<kfxCancelAfter>(cancelAfter); });
    else
        form.SetProgressFactory(nullptr);
    if (rectShape) {
        form.Radio(BlockCopyForm::kRectangularRadio)->setChecked(true);
        form.Edit(BlockCopyForm::kRowsEdit)->setText(args[2]);
        form.Edit(BlockCopyForm::kColumnsEdit)->setText(args[3]);
        form.Radio(args[4] == QLatin1String("gaps") ? BlockCopyForm::kGapsRadio : BlockCopyForm::kDistanceRadio)
            ->setChecked(true);
        form.Edit(BlockCopyForm::kXSpacingEdit)->setText(args[5]);
        form.Edit(BlockCopyForm::kYSpacingEdit)->setText(args[6]);
    } else {
        form.Radio(BlockCopyForm::kCircularRadio)->setChecked(true);
        form.Edit(BlockCopyForm::kItemsEdit)->setText(args[2]);
        form.Radio(args[3] == QLatin1String("total") ? BlockCopyForm::kTotalAngleRadio : BlockCopyForm::kAngleStepRadio)
            ->setChecked(true);
        form.Edit(BlockCopyForm::kAngleEdit)->setText(args[4]);
        form.Edit(BlockCopyForm::kCentreXEdit)->setText(args[5]);
        form.Edit(BlockCopyForm::kCentreYEdit)->setText(args[6]);
        form.RotateBox()->setChecked(args.size() != 8);
    }
    const bool canCopy = form.Button(1)->isEnabled();
    form.OnCopy();

    QJsonArray copies;
    for (const geMatrix3& m : form.GetLastRun().copies) {
        QJsonObject c;
        c[QStringLiteral("matrix")] = kfxFormJob::MatrixJson(m);
        copies.append(c);
    }
    QJsonObject out;
    out[QStringLiteral("canCopy")] = canCopy;
    out[QStringLiteral("copies")] = copies;
    out[QStringLiteral("selected")] = int(job.Doc().GetSelection()->GetCount());
    out[QStringLiteral("undoSteps")] = job.Doc().GetUndoManager().GetUndoCount();
    out[QStringLiteral("fixture")] = kfxFormJob::FixtureText(job.AllObjects());
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
