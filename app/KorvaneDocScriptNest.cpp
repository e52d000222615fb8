/*
 * Drives the nesting form from a script as a user would, by filling its controls and clicking its
 * buttons, so the form's own handlers do the work. Step tells the two step names apart; "nest"
 * goes to NestStep, which creates the form on first use and keeps it, so later steps start from
 * the values left in it. "sheet" goes straight to the layer manager. The static functions add
 * sheet numbers to the script's object and state output.
 */
#include "app/KorvaneDocScriptNest.h"

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadSheetManager.h"
#include "forms/ui/uiNestingForm.h"
#include "view2d/vcCadTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

KorvaneDocScriptNest::KorvaneDocScriptNest(KorvaneCadDoc* doc) : m_doc(doc) {}

// Defined here because deleting the form through unique_ptr needs uiNestingForm complete, and the
// header only declares it.
KorvaneDocScriptNest::~KorvaneDocScriptNest() = default;

bool KorvaneDocScriptNest::Step(const KorvaneDocScriptStep& step, QJsonValue& result)
{
    const QString& name = step.words[0];
    if (name == QLatin1String("nest")) {
        result = NestStep(step);
        return true;
    }
    if (name != QLatin1String("sheet"))
        return false;
    bool ok = false;
    const int index = step.words.size() == 2 ? step.words[1].toInt(&ok) : -1;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    // Index 0 is accepted even when the sheet count is 0, hence the max with 1. A missing or
    // malformed number leaves ok false and fails here as well.
    if (!ok || index < 0 || index >= std::max(1, layers->GetSheetManager().GetSheetCount()))
        step.fail(QStringLiteral("sheet takes the index of a sheet of the job"));
    // The selection is emptied before the active sheet changes.
    m_doc->ClearSelection();
    layers->SetActiveSheet(index);
    return true;
}

QJsonValue KorvaneDocScriptNest::NestStep(const KorvaneDocScriptStep& step)
{
    // Widgets cannot exist without a QApplication; a QGuiApplication is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        step.fail(QStringLiteral("the forms need a widget application"));
    if (!m_form) {
        m_form = std::make_unique<uiNestingForm>(m_doc);
        if (!m_form->Create(uiNestingForm::kTemplateId, nullptr))
            step.fail(QStringLiteral("the nesting form cannot be made"));
    }
    uiNestingForm& form = *m_form;
    // These lookups give null for an id of another control type, and most callers use the pointer
    // directly, so an id must match the type asked for.
    auto edit = [&form](int id) { return qobject_cast<QLineEdit*>(form.GetDlgItem(id)); };
    auto box = [&form](int id) { return qobject_cast<QCheckBox*>(form.GetDlgItem(id)); };
    auto radio = [&form](int id) { return qobject_cast<QRadioButton*>(form.GetDlgItem(id)); };
    QString copies;
    bool mirror = false, inPart = true, outline = false;
    for (int i = 1; i < step.words.size(); ++i) {
        const QString& w = step.words[i];
        // "rotate=15" splits into key "rotate" and value "15". A word without "=" is its own key
        // with an empty value, so valued tells "copies" from "copies=".
        const QString key = w.section(QLatin1Char('='), 0, 0);
        const QString value = w.section(QLatin1Char('='), 1);
        const bool valued = w.contains(QLatin1Char('='));
        if (valued && key == QLatin1String("copies")) {
            // Only remembered here; it is applied after the loop, when the other options are set,
            // wherever it stood in the line.
            copies = value;
        } else if (valued &&
                   (key == QLatin1String("tool") || key == QLatin1String("clearance") || key == QLatin1String("gap"))) {
            const int id = key == QLatin1String("tool")        ? uiNestingForm::kToolDiameterEdit
                           : key == QLatin1String("clearance") ? uiNestingForm::kClearanceEdit
                                                               : uiNestingForm::kBorderGapEdit;
            // The text goes in as typed, with no check of the number here.
            edit(id)->setText(value);
        } else if (valued && key == QLatin1String("rotate")) {
            box(uiNestingForm::kRotateBox)->setChecked(true);
            edit(uiNestingForm::kStepEdit)->setText(value);
        } else if (w == QLatin1String("norotate")) {
            // The step edit keeps its text, so only the tick is lost.
            box(uiNestingForm::kRotateBox)->setChecked(false);
        } else if (w == QLatin1String("mirror")) {
            mirror = true;
        } else if (w == QLatin1String("noinpart")) {
            inPart = false;
        } else if (w == QLatin1String("outline")) {
            outline = true;
        } else if (valued && key == QLatin1String("corner")) {
            bool ok = false;
            const int k = value.toInt(&ok);
            // The radio is found by adding k to the first id, so the four corner ids must be
            // consecutive: corner=2 is kFirstCornerRadio + 2.
            if (!ok || k < 0 || k > 3)
                step.fail(QStringLiteral("a corner is 0 to 3"));
            radio(uiNestingForm::kFirstCornerRadio + k)->setChecked(true);
        } else if (valued && key == QLatin1String("direction")) {
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                step.fail(QStringLiteral("a direction is 0 or 1"));
            radio(value == QLatin1String("1") ? uiNestingForm::kAlongYRadio : uiNestingForm::kAlongXRadio)
                ->setChecked(true);
        } else {
            step.fail(QStringLiteral("unknown word \"%1\"").arg(w));
        }
    }
    // Written on each "nest", given or not, so a flag from an earlier step does not carry over in
    // the kept form. Without "noinpart" the part-in-part box is ticked.
    box(uiNestingForm::kMirrorBox)->setChecked(mirror);
    box(uiNestingForm::kPartInPartBox)->setChecked(inPart);
    box(uiNestingForm::kOutlineBox)->setChecked(outline);
    // An empty value, as in "copies=", counts as not given and skips the apply click.
    if (!copies.isEmpty()) {
        edit(uiNestingForm::kCopiesEdit)->setText(copies);
        if (auto* apply = qobject_cast<QPushButton*>(form.GetDlgItem(uiNestingForm::kApplyButton)))
            apply->click();
    }
    // Comes last because the click acts on what the controls hold at that moment, including the
    // copies just applied.
    if (auto* nest = qobject_cast<QPushButton*>(form.GetDlgItem(1)))
        nest->click();
    QJsonObject result;
    // Read back from the form after the click, so it shows what the edit holds now, which need not
    // be the text the script gave.
    result[QStringLiteral("copies")] = edit(uiNestingForm::kCopiesEdit)->text();
    if (auto* sheets = qobject_cast<QComboBox*>(form.GetDlgItem(uiNestingForm::kSheetCombo)))
        result[QStringLiteral("sheets")] = sheets->count();
    // Asked for after the run; without a current tool the entry is null.
    vcCadTool* tool = m_doc->GetCurrentTool();
    result[QStringLiteral("tool")] = tool ? QJsonValue(tool->GetName()) : QJsonValue(QJsonValue::Null);
    return result;
}

void KorvaneDocScriptNest::AddObjectFields(vcCadObject* obj, QJsonObject& entry)
{
    entry[QStringLiteral("sheet")] = obj->GetSheetIndex();
}

// Static and given the document, so the state can be written without a KorvaneDocScriptNest object
// or its form.
void KorvaneDocScriptNest::AddStateFields(KorvaneCadDoc* doc, QJsonObject& state)
{
    vcCadLayerManager* layers = doc->GetLayerManager();
    state[QStringLiteral("activeSheet")] = layers->GetActiveSheet();
    state[QStringLiteral("sheetCount")] = layers->GetSheetManager().GetSheetCount();
}
