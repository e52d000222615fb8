/*
 * Builds the panel of the offset form and passes its values to COffsetFormLogic, which does the
 * geometry. DoDataExchange(false) fills the radios and the distance from the process values, while
 * DoDataExchange(true) only validates the fields. Apply then reads the controls itself and keeps
 * the result for GetLastResult.
 */
#include "forms/ui/COffsetForm.h"

#include "util/ui/utWindowHelpers.h"
#include "view2d/vcViewDocument.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

COffsetForm::COffsetForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcSelectTool"), true)
{
    SetFullPanel(true);
}

COffsetForm::~COffsetForm() = default;

QCheckBox* COffsetForm::SharpBox() const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(kSharpBox));
}

bool COffsetForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    QRadioButton* outside = AddRadio(kOutsideRadio, QStringLiteral("Exterior / Direita"));
    QRadioButton* inside = AddRadio(kInsideRadio, QStringLiteral("Interior / Esquerda"));
    outside->setAccessibleName(outside->text());
    inside->setAccessibleName(inside->text());
    QLineEdit* distance = AddEdit(kDistanceEdit, QString::fromUtf8("Distância:"), 0, kUnitLabel);
    distance->setAccessibleName(QString::fromUtf8("Distância"));
    // The unit label is looked up by its id, as AddEdit returns only the edit.
    if (QWidget* unit = GetDlgItem(kUnitLabel))
        unit->setAccessibleName(QStringLiteral("Unidade"));
    auto* sharp = new QCheckBox(QString::fromUtf8("Criar cantos aguçados no contorno"), this);
    SetControlId(sharp, kSharpBox);
    sharp->setAccessibleName(sharp->text());
    grid->addWidget(sharp, grid->rowCount(), 0, 1, 3);
    AddRunButtons(
        QStringLiteral("Contorno"), [this] { Apply(); }, nullptr);
    return true;
}

bool COffsetForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    DoDataExchange(false);
    if (m_doc)
        m_doc->ActivateSelectTool(0, false);
    // The sharp-corner setting belongs to the logic object and is not part of DoDataExchange, so
    // it is shown here once.
    if (QCheckBox* box = SharpBox())
        box->setChecked(m_logic.sharpCorners);
    return ok;
}

bool COffsetForm::DoDataExchange(bool saveAndValidate)
{
    QRadioButton* inside = Radio(kInsideRadio);
    QRadioButton* outside = Radio(kOutsideRadio);
    // Fails when a radio is missing, which lets Apply use Radio(kInsideRadio) without a null test.
    if (!inside || !outside)
        return false;
    if (!saveAndValidate) {
        (COffsetFormLogic::OffsetMode() == COffsetFormLogic::kInside ? inside : outside)->setChecked(true);
        WriteLength(kDistanceEdit, COffsetFormLogic::OffsetDistance());
        return true;
    }
    return CheckValueFields();
}

void COffsetForm::Apply()
{
    if (!DoDataExchange(true))
        return;
    const int mode = Radio(kInsideRadio)->isChecked() ? COffsetFormLogic::kInside : COffsetFormLogic::kOutside;
    const bool sharp = SharpBox() && SharpBox()->isChecked();
    // A null document may be passed on: the logic beeps and returns kBeeped.
    m_lastResult = m_logic.Apply(m_doc, ReadLength(kDistanceEdit), mode, sharp);
}
