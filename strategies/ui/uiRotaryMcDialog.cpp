/*
 * Asks for a cylinder diameter and the place of Z zero in a modal dialog, and hands both back
 * through the caller's request. Ask copies the request into a dialog on the stack and takes the
 * answer only when the dialog ends with 1. CreateControls builds the widgets, and DoDataExchange
 * then moves values between them and the public fields. Each change of the diameter text runs
 * UpdateControls, which decides whether OK is enabled, and OnOK relies on that decision.
 */
#include "strategies/ui/uiRotaryMcDialog.h"

#include "resources/kfxStringTable.h"
#include "util/ui/utWindowHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

uiRotaryMcDialog::uiRotaryMcDialog(bool wrapX, double diameterValue, double wrappedLength, bool zOnSurfaceValue,
                                   bool inMM, QWidget* parent)
    : utTaskPanelDlg(parent, IDD), diameter(diameterValue), zOnSurface(zOnSurfaceValue), m_wrapX(wrapX),
      m_wrappedLength(wrappedLength), m_inMM(inMM)
{
}

uiRotaryMcDialog::~uiRotaryMcDialog() = default;

bool uiRotaryMcDialog::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    auto* intro = new QLabel(QStringLiteral("The post processor you have chosen wraps either the X or Y moves in the "
                                            "toolpath around a rotary axis."),
                             this);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 3);
    // The axis picture (497 for X, 498 for Y, one cell, one shown) beside the axis texts; the cylinder's diameter
    // (499) beside the wrap angle and its two Z zeros (495 on the surface, 496 on the axis) beside their choices.
    AddPictureControl(497, QSize(64, 48), grid, 1, 3, m_wrapX);
    AddPictureControl(498, QSize(64, 48), grid, 1, 3, !m_wrapX);
    AddPictureControl(499, QSize(32, 32), grid, 3, 3);
    AddPictureControl(495, QSize(32, 32), grid, 5, 3);
    AddPictureControl(496, QSize(32, 32), grid, 6, 3);

    auto* axisHeading = new QLabel(QStringLiteral("Eixo a ser Envolvido"), this);
    SetControlId(axisHeading, IDC_AXIS_HEADING);
    m_axis = new QLabel(this);
    SetControlId(m_axis, IDC_AXIS);
    m_axis->setAccessibleName(axisHeading->text());
    grid->addWidget(axisHeading, 1, 0);
    grid->addWidget(m_axis, 1, 1, 1, 2);

    auto* diameterLabel = new QLabel(QString::fromUtf8("Diâmetro do Cilindro (d)"), this);
    SetControlId(diameterLabel, IDC_DIAMETER_LABEL);
    m_diameter = new QLineEdit(this);
    SetControlId(m_diameter, IDC_DIAMETER);
    diameterLabel->setBuddy(m_diameter);
    m_units = new QLabel(this);
    SetControlId(m_units, IDC_UNITS);
    grid->addWidget(diameterLabel, 2, 0);
    grid->addWidget(m_diameter, 2, 1);
    grid->addWidget(m_units, 2, 2);

    m_angle = new QLabel(this);
    SetControlId(m_angle, IDC_ANGLE);
    m_angle->setAccessibleName(QStringLiteral("Wrap angle"));
    m_angle->setWordWrap(true);
    grid->addWidget(m_angle, 3, 0, 1, 3);

    auto* zeroHeading = new QLabel(QString::fromUtf8("Posição Z Zero no Cilindro"), this);
    SetControlId(zeroHeading, IDC_ZERO_HEADING);
    grid->addWidget(zeroHeading, 4, 0, 1, 3);
    m_surface = new QRadioButton(QString::fromUtf8("Superfície do Cilindro"), this);
    SetControlId(m_surface, IDC_ON_SURFACE);
    m_centre = new QRadioButton(QStringLiteral("Centro do Cilindro"), this);
    SetControlId(m_centre, IDC_ON_AXIS);
    grid->addWidget(m_surface, 5, 0, 1, 3);
    grid->addWidget(m_centre, 6, 0, 1, 3);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // The ids 1 and 2 of the two buttons are the numbers OnOK and OnCancel pass to EndDialog.
    SetControlId(m_ok, 1);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    SetControlId(m_cancel, 2);
    grid->addWidget(m_ok, 7, 1);
    grid->addWidget(m_cancel, 7, 2);

    // textChanged also fires for text set by code, so a diameter written by DoDataExchange passes
    // the same check as a typed one.
    connect(m_diameter, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

bool uiRotaryMcDialog::OnInitDialog()
{
    // The base call has to come first: the labels below are used without a null check and exist
    // only once CreateControls has run.
    const bool ok = utTaskPanelDlg::OnInitDialog();
    window()->setWindowTitle(QStringLiteral("Wrapped Output"));
    m_axis->setText(kfxLoadString(m_wrapX ? 524 : 525));
    m_units->setText(kfxLoadString(m_inMM ? 125 : 126));
    ShowImage(497, m_wrapX, false);
    ShowImage(498, !m_wrapX, false);
    // Sets the first state of OK and the angle text even if filling the edit left its text
    // unchanged and so sent no signal.
    UpdateControls();
    return ok;
}

bool uiRotaryMcDialog::DoDataExchange(bool saveAndValidate)
{
    // Without controls there is nothing to exchange; that counts as success and leaves both fields
    // as they are.
    if (!m_diameter)
        return true;
    if (saveAndValidate) {
        diameter = utGetWindowDouble(m_diameter);
        // Reading one radio button is enough, because the two share a parent and exclude each
        // other.
        zOnSurface = m_surface->isChecked();
    } else {
        utSetWindowDouble(m_diameter, diameter, m_inMM, -1);
        m_surface->setChecked(zOnSurface);
        m_centre->setChecked(!zOnSurface);
    }
    return true;
}

bool uiRotaryMcDialog::UpdateControls()
{
    if (!m_diameter)
        return false;
    const double d = utGetWindowDouble(m_diameter);
    // Written as a negation so that NaN fails along with 0 and negative numbers; the angle is then
    // cleared and never worked out from such a diameter.
    if (!(d > 0.0)) {
        m_ok->setEnabled(false);
        m_angle->clear();
        return false;
    }
    m_ok->setEnabled(true);
    m_angle->setText(WrapAngleText(m_wrappedLength, d));
    return true;
}

void uiRotaryMcDialog::OnOK()
{
    // Repeats the button's state here, so a call that does not come from a click cannot accept a
    // diameter UpdateControls refused.
    if (!m_ok || !m_ok->isEnabled())
        return;
    UpdateData(true);
    EndDialog(1);
}

void uiRotaryMcDialog::OnCancel()
{
    EndDialog(2);
}

bool uiRotaryMcDialog::Ask(WrapDialogRequest& request, QWidget* parent)
{
    uiRotaryMcDialog dialog(request.wrapX, request.diameter, request.wrappedLength, request.zOnSurface, request.inMM,
                            parent);
    // Every result but 1 leaves the request untouched, so after a cancel the caller still holds
    // its own values.
    if (dialog.DoModal() != 1)
        return false;
    request.diameter = dialog.diameter;
    request.zOnSurface = dialog.zOnSurface;
    return true;
}
