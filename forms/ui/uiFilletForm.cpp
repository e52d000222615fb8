/*
 * Holds the radius and the kind of fillet and hands both out through GetFilletChoice. The radius
 * lives in a file-level variable that all forms share, the kind in the form itself. The control
 * signals carry what the user enters into them at once, and WriteControls carries them back under
 * the m_updating guard. OnClose stores both before the form leaves.
 */
#include "forms/ui/uiFilletForm.h"

#include "forms/ui/CFontCtrl.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utProfile.h"
#include "view2d/vcFilletTool.h"
#include "view2d/vcViewDocument.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("uiFilletForm");
double s_radius = 0.0;

} // namespace

double uiFilletForm::GetSharedRadius()
{
    return s_radius;
}

void uiFilletForm::SetSharedRadius(double radius)
{
    s_radius = radius;
}

uiFilletForm::uiFilletForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcFilletTool"), false)
{
    double r = utGetProfileDouble(kSection, QStringLiteral("FilletRadius"), s_radius);
    // The negated comparison also catches a NaN, which a plain r <= 0.0 would let through. Zero,
    // negative and infinite values fall back as well.
    if (!(r > 0.0) || !std::isfinite(r))
        r = InMM() ? 5.0 : 0.2;
    s_radius = r;
}

uiFilletForm::~uiFilletForm() = default;

double uiFilletForm::GetFilletRadius() const
{
    return vcFilletTool::ToolRadius(s_radius, m_type);
}

bool uiFilletForm::GetFilletChoice(vcFilletChoice* out) const
{
    if (out)
        *out = vcFilletChoice{GetFilletRadius(), m_type};
    return true;
}

bool uiFilletForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    auto text = [this, grid](const char* s) {
        auto* label = new QLabel(QString::fromUtf8(s), this);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, 3);
    };
    text("Clique num canto para transformar\r\nem boleado");
    QLineEdit* radius = AddEdit(kRadiusEdit, QStringLiteral("Arredondar/Raio da Ferramenta:"), 1011, 1061);
    connect(radius, &QLineEdit::textChanged, this, [this, radius] {
        // WriteControls fills this edit too; without the test its text would be parsed straight
        // back into the shared radius.
        if (!m_updating)
            s_radius = utGetWindowDouble(radius);
    });
    AddHeading(QStringLiteral("Tipo de Boleado"), 1882);
    const char* names[3] = {"Boleado normal", "Boleado 'Osso de Cão'", "Boleados 'Osso T'"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new CBoldCtrl<QRadioButton>(QString::fromUtf8(names[i]), this);
        SetControlId(r, kTypeRadios[i]);
        grid->addWidget(r, grid->rowCount(), 0, 1, 3);
        connect(r, &QRadioButton::clicked, this, [this] { ReadControls(); });
    }
    // The three fillet kinds side by side below their choices.
    const int pictures = grid->rowCount();
    // The row was taken before the loop, since rowCount grows with the first picture and would put
    // the next one a row lower.
    for (int i = 0; i < 3; ++i)
        AddPictureControl(590 + i, QSize(48, 48), grid, pictures, i);
    text("Osso de Cão: um semicírculo que passa pelo canto, para que uma fresa redonda limpe o canto interior.");
    text("Osso T: uma das rectas é prolongada por um semicírculo, para que a fresa passe além do canto.");
    AddHeading(QStringLiteral("Removing Fillets"), 1886);
    text("To remove a fillet, click on the fillet arc.");
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
    grid->addWidget(close, grid->rowCount(), 1);
    return true;
}

bool uiFilletForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    WriteControls();
    return ok;
}

void uiFilletForm::ReadControls()
{
    if (QLineEdit* e = Edit(kRadiusEdit))
        s_radius = utGetWindowDouble(e);
    for (int i = 0; i < 3; ++i)
        if (QRadioButton* r = Radio(kTypeRadios[i]); r && r->isChecked())
            m_type = i;
}

void uiFilletForm::WriteControls()
{
    ++m_updating;
    if (QLineEdit* e = Edit(kRadiusEdit))
        utSetWindowDouble(e, s_radius, InMM(), -1);
    // setChecked does not emit clicked, so ReadControls is not run from here; the counter is
    // needed for the edit's textChanged alone.
    for (int i = 0; i < 3; ++i)
        if (QRadioButton* r = Radio(kTypeRadios[i]))
            r->setChecked(i == m_type);
    --m_updating;
}

void uiFilletForm::OnClose()
{
    // A radius that is not finite is left out, so the profile keeps its earlier value.
    if (std::isfinite(s_radius))
        utWriteProfileDouble(kSection, QStringLiteral("FilletRadius"), s_radius);
    utWriteProfileInt(kSection, QStringLiteral("FilletType"), m_type);
    Close();
}
