// kfxtool offset-form FIXTURE DIST [--inside] [--sharp] [--inch]: the offset form on a job whose layer
// "Camada 1" holds the fixture's contours, all selected: DIST typed into "Distância" as it stands (a leading
// "-" included), the mode radio and the sharp-corners box set, then "Contorno" pressed once.
//
// Prints {"beep":b,"messages":[{"id":n,"text":t}],"added":FIXTURE|null,"undo":[[kind,textId],...],
// "registry":{"OffsetMode":m,"OffsetDistance":d,"SharpOffsetCorners":b}|null}: the beep and messages of the
// press, the contours of the objects it added (null for none), the undo states it recorded and the settings
// section "Offset" when the press wrote it. An empty fixture is a job with nothing selected.

#include "forms/ui/COffsetForm.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFormJob.h"
#include "util/utProfile.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <set>

namespace {

int RunOffsetForm(const QStringList& args);
const kfxCommand s_offsetForm("offset-form", "offset-form FIXTURE DIST [--inside] [--sharp] [--inch]", RunOffsetForm,
                              true);

int RunOffsetForm(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_offsetForm);
    bool inside = false;
    bool sharp = false;
    bool inch = false;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--inside"))
            inside = true;
        else if (args[i] == QLatin1String("--sharp"))
            sharp = true;
        else if (args[i] == QLatin1String("--inch"))
            inch = true;
        else
            return kfxUsageError(s_offsetForm);
    }
    kfxFormJob job(inch);
    QString error;
    if (!job.AddFixture(args[0], &error))
        return kfxFail(error);
    const std::vector<vcCadObject*> before = job.AllObjects();
    const std::set<vcCadObject*> old(before.begin(), before.end());

    const int kept = job.Doc().GetUndoManager().GetUndoCount();
    COffsetForm form(&job.Doc());
    if (!form.Create(COffsetForm::kTemplateId, job.FormParent()))
        return kfxFail(QStringLiteral("the offset form cannot be made"));
    form.Radio(inside ? COffsetForm::kInsideRadio : COffsetForm::kOutsideRadio)->setChecked(true);
    form.Edit(COffsetForm::kDistanceEdit)->setText(args[1]);
    form.SharpBox()->setChecked(sharp);
    form.Button(1)->click();

    std::vector<vcCadObject*> added;
    for (vcCadObject* obj : job.AllObjects())
        if (!old.count(obj))
            added.push_back(obj);
    QJsonObject out;
    out[QStringLiteral("beep")] = job.Beeps() > 0;
    out[QStringLiteral("messages")] = job.Messages();
    out[QStringLiteral("added")] = added.empty() ? QJsonValue() : QJsonValue(kfxFormJob::FixtureText(added));
    out[QStringLiteral("undo")] = job.UndoAfter(kept);
    const QString section = QStringLiteral("Offset");
    if (utProfileIntExists(section, QStringLiteral("OffsetMode"))) {
        QJsonObject registry;
        registry[QStringLiteral("OffsetMode")] = utGetProfileInt(section, QStringLiteral("OffsetMode"), 0);
        registry[QStringLiteral("OffsetDistance")] = utGetProfileDouble(section, QStringLiteral("OffsetDistance"), 0.0);
        registry[QStringLiteral("SharpOffsetCorners")] =
            utGetProfileBool(section, QStringLiteral("SharpOffsetCorners"), false);
        out[QStringLiteral("registry")] = registry;
    } else {
        out[QStringLiteral("registry")] = QJsonValue();
    }
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
