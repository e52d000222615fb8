// kfxtool paste-along FIXTURE [--inch] STEP...: the copy-along-vectors form on a job whose layer "Camada 1"
// holds the fixture's contours, all selected in fixture order. The objects are numbered from 0 in fixture
// order, objects made later numbered on in the order they appear. Every step is one argument:
//   "set KEY=VALUE"   a setting of the form under its registry key (CopyObject, UseDistance, EvenSpacing,
//                     AlignCopies, CreateOnNewLayer: 1/0 or true/false; CircleDia, Distance, NumCopies: typed
//                     into the edit as given)
//   "select I..."     the selection made of those objects in that order (none: nothing selected)
//   "layer NAME"      an empty layer named by the rest of the argument
//   "copy"            "Copiar" pressed
// Prints {"steps":[{"canPaste":b,"undone":b,"layer":name|null,"copies":[{"matrix":[a,b,c,d,e,f]}]}],
// "layers":[{"name":n,"objects":k}],"fixture":TEXT}: per step the enabling rule after it, whether its press
// undid the previous run, the layer the run made and the transform of each copy (x' = a x + b y + c,
// y' = d x + e y + f); then every layer and the contours of every object, in layer order. A step that cannot be
// read or run ends the command with exit 2 and one line.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiPasteAlongVectors.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFormJob.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <optional>

namespace {

int RunPasteAlong(const QStringList& args);
const kfxCommand s_pasteAlong("paste-along",
                              "paste-along FIXTURE [--inch] STEP... (\"set KEY=VALUE\" | \"select I...\" | "
                              "\"layer NAME\" | \"copy\")",
                              RunPasteAlong, true);

std::optional<bool> Flag(const QString& value)
{
    if (value == QLatin1String("1") || value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("0") || value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// A `set` step applied to the form; false for an unknown key or a flag that is not one.
bool ApplySetting(uiPasteAlongVectors& form, const QString& key, const QString& value)
{
    using F = uiPasteAlongVectors;
    struct Edit
    {
        const char* key;
        int id;
    };
    for (const Edit e :
         {Edit{"CircleDia", F::kDiameterEdit}, Edit{"Distance", F::kDistanceEdit}, Edit{"NumCopies", F::kCountEdit}})
        if (key == QLatin1String(e.key)) {
            form.Edit(e.id)->setText(value);
            return true;
        }
    const std::optional<bool> on = Flag(value);
    if (!on)
        return false;
    if (key == QLatin1String("CopyObject"))
        form.Radio(*on ? F::kCopyObjectRadio : F::kCirclesRadio)->setChecked(true);
    else if (key == QLatin1String("UseDistance"))
        form.Radio(*on ? F::kDistanceRadio : F::kCountRadio)->setChecked(true);
    else if (key == QLatin1String("EvenSpacing"))
        form.Box(F::kEvenBox)->setChecked(*on);
    else if (key == QLatin1String("AlignCopies"))
        form.Box(F::kAlignBox)->setChecked(*on);
    else if (key == QLatin1String("CreateOnNewLayer"))
        form.Box(F::kNewLayerBox)->setChecked(*on);
    else
        return false;
    return true;
}

int RunPasteAlong(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_pasteAlong);
    bool inch = false;
    QStringList steps;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString verb = a.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (a == QLatin1String("--inch"))
            inch = true;
        else if ((verb == QLatin1String("copy") && a.trimmed() == verb) || verb == QLatin1String("select") ||
                 (verb == QLatin1String("set") && a.contains(QLatin1Char('='))) ||
                 (verb == QLatin1String("layer") && !a.section(QLatin1Char(' '), 1).trimmed().isEmpty()))
            steps << a;
        else
            return kfxFail(QStringLiteral("unreadable step \"%1\"").arg(a));
    }
    kfxFormJob job(inch);
    QString error;
    if (!job.AddFixture(args[0], &error))
        return kfxFail(error);
    // By identifier: an undone copy is gone, its number stays taken.
    std::vector<UUID> numbered;
    auto numberNew = [&] {
        for (vcCadObject* obj : job.AllObjects())
            if (std::find(numbered.begin(), numbered.end(), obj->GetId()) == numbered.end())
                numbered.push_back(obj->GetId());
    };
    numberNew();
    uiPasteAlongVectors form(&job.Doc());
    if (!form.Create(uiPasteAlongVectors::kTemplateId, job.FormParent()))
        return kfxFail(QStringLiteral("the copy-along-vectors form cannot be made"));
    form.SetProgressFactory(nullptr);

    vcCadLayerManager* layers = job.Doc().GetLayerManager();
    QJsonArray stepsOut;
    for (const QString& step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        const QString rest = step.section(QLatin1Char(' '), 1).trimmed();
        QJsonObject out;
        out[QStringLiteral("undone")] = false;
        out[QStringLiteral("layer")] = QJsonValue();
        QJsonArray copies;
        if (verb == QLatin1String("set")) {
            const QString key = rest.section(QLatin1Char('='), 0, 0).trimmed();
            const QString value = rest.section(QLatin1Char('='), 1).trimmed();
            if (!ApplySetting(form, key, value))
                return kfxFail(QStringLiteral("not a setting of the form: \"%1\"").arg(step));
        } else if (verb == QLatin1String("select")) {
            std::vector<vcCadObject*> chosen;
            for (const QString& word : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int i = word.toInt(&ok);
                vcCadObject* obj =
                    ok && i >= 0 && i < int(numbered.size()) ? layers->FindObjectWithId(numbered[size_t(i)]) : nullptr;
                if (!obj)
                    return kfxFail(QStringLiteral("no object %1").arg(word));
                chosen.push_back(obj);
            }
            vcSelectionList* sel = job.Doc().GetSelection();
            job.Doc().ClearSelection();
            for (vcCadObject* obj : chosen)
                sel->Add(obj, true, true);
            sel->GroupSelectionFinished();
        } else if (verb == QLatin1String("layer")) {
            if (layers->FindLayerWithName(rest))
                return kfxFail(QStringLiteral("the job has a layer \"%1\" already").arg(rest));
            layers->AddLayer(new vcCadLayer(rest), -1);
        } else {
            form.OnCopy();
            const uiPasteAlongVectorsLogic::Run& run = form.GetLastRun();
            out[QStringLiteral("undone")] = run.undone;
            if (!run.layer.isEmpty())
                out[QStringLiteral("layer")] = run.layer;
            for (const geMatrix3& m : run.copies) {
                QJsonObject c;
                c[QStringLiteral("matrix")] = kfxFormJob::MatrixJson(m);
                copies.append(c);
            }
        }
        numberNew();
        out[QStringLiteral("canPaste")] = form.Logic().CanPaste();
        out[QStringLiteral("copies")] = copies;
        stepsOut.append(out);
    }
    QJsonArray layersOut;
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        QJsonObject l;
        l[QStringLiteral("name")] = layer->GetName();
        l[QStringLiteral("objects")] = layer->GetCount();
        layersOut.append(l);
    }
    QJsonObject result;
    result[QStringLiteral("steps")] = stepsOut;
    result[QStringLiteral("layers")] = layersOut;
    result[QStringLiteral("fixture")] = kfxFormJob::FixtureText(job.AllObjects());
    return kfxPrintJson(QJsonDocument(result));
}

} // namespace
