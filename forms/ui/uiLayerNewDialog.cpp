/*
 * Collects a name, a colour and the visibility of a new layer, then checks them and adds the layer
 * to the document. DefaultName supplies the first text and needs only the document, so it can run
 * while the members are still being initialised. OnOK creates nothing until its checks have
 * passed, and it stores the new layer for the caller before it closes the dialog.
 */
#include "forms/ui/uiLayerNewDialog.h"

#include "drawing/umLayerCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/ui/uiColourPicker.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utMessageBox.h"
#include "view2d/vcViewDocument.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned kMessageFlags = 0x80;
}

uiLayerNewDialog::uiLayerNewDialog(vcViewDocument* doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_defaultName(DefaultName(doc)), m_name(new QLineEdit(this)),
      m_colour(new uiColourPicker(QStringLiteral("Cor do Desenho"), this)),
      m_visible(new QCheckBox(QString::fromUtf8("Camada é Visivel"), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Adicionar Nova Camada"));
    setAccessibleName(windowTitle());
    utTaskPanelDlg::SetControlId(this, kTemplate);
    auto* nameLabel = new QLabel(QStringLiteral("Nome da Camada"), this);
    nameLabel->setBuddy(m_name);
    m_name->setAccessibleName(nameLabel->text());
    m_name->setText(m_defaultName);
    // The suggested name is selected, so typing replaces it at once.
    m_name->selectAll();
    utTaskPanelDlg::SetControlId(m_name, 1408);
    utTaskPanelDlg::SetControlId(m_colour, 1402);
    m_colour->SetColour(0);
    m_visible->setChecked(true);
    m_visible->setAccessibleName(m_visible->text());
    utTaskPanelDlg::SetControlId(m_visible, 1000);
    m_ok->setAccessibleName(m_ok->text());
    m_cancel->setAccessibleName(m_cancel->text());
    utTaskPanelDlg::SetControlId(m_ok, 1);
    utTaskPanelDlg::SetControlId(m_cancel, 2);
    m_ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_colour, 1, 0, 1, 2);
    grid->addWidget(m_visible, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString uiLayerNewDialog::DefaultName(vcViewDocument* doc)
{
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    if (!layers)
        return QString();
    const QString format = kfxLoadString(kDefaultNameString);
    for (int n = 1; n <= kMaxDefaultNumber; ++n) {
        // Each pass starts from the unchanged format, so the placeholder is still there to
        // replace. The lowest gap wins: with "Camada 1" and "Camada 3" in use, the result is
        // "Camada 2".
        QString name = format;
        name.replace(QStringLiteral("%d"), QString::number(n));
        if (!layers->FindLayerWithName(name))
            return name;
    }
    // With all the numbers taken the field starts empty, and OK refuses it until a name is typed.
    return QString();
}

void uiLayerNewDialog::OnOK()
{
    vcCadLayerManager* layers = m_doc ? m_doc->GetLayerManager() : nullptr;
    if (!layers)
        return;
    // Trimming comes before both name checks, so blanks alone count as empty and " Camada 1 "
    // clashes with "Camada 1". The trimmed text is also what the layer gets.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        utMessageBoxId(kNoNameString, kMessageFlags);
        return;
    }
    if (layers->FindLayerWithName(name)) {
        utMessageBoxId(kNameInUseString, kMessageFlags);
        return;
    }
    const COLORREF colour = m_colour->GetColour();
    // Only exact white is refused; a near white such as 0xFFFFFE passes.
    if (colour == kWhite) {
        utMessageBoxId(kWhiteString, kMessageFlags);
        return;
    }
    auto* layer = new vcCadLayer(name);
    layer->SetColour(colour);
    layers->AddLayer(layer, -1);
    m_doc->AddUndoState(new umLayerCreateState(int(kCreateUndoString), layer));
    // Hiding comes after the layer is added and its creation is recorded, and no undo state of its
    // own is added here for it.
    if (!m_visible->isChecked())
        layer->SetVisible(false);
    // Set before accept, so a caller finds the layer as soon as the dialog returns.
    m_created = layer;
    accept();
}
