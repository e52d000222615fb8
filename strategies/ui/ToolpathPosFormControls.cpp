/*
 * Makes the building blocks of the material setup form: its grid, labels, edits, radios, pictures
 * and button row. Widgets are created under the given parent, which owns them, and get a control
 * id by which the form finds them later. The pictures are painted at run time, and no state is
 * kept between calls.
 */
#include "strategies/ui/ToolpathPosFormControls.h"

#include "resources/kfxStringTable.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr unsigned kMillimetresString = 125;
constexpr unsigned kInchesString = 126;

} // namespace

QGridLayout* SetupGrid(QWidget* form)
{
    // Constructing the layout with the form installs it there, and the form owns it. A widget
    // takes one layout, so this is called once for each form.
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    return grid;
}

QString SetupUnitsName(bool inMM)
{
    return kfxLoadString(inMM ? kMillimetresString : kInchesString);
}

QLabel* SetupHeading(QWidget* parent, const QString& text, int id)
{
    QLabel* label = SetupLabel(parent, text, id);
    // The font is changed in a copy and set back, because a widget's font cannot be altered in
    // place.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* SetupLabel(QWidget* parent, const QString& text, int id)
{
    auto* label = new QLabel(text, parent);
    utTaskPanelDlg::SetControlId(label, id);
    return label;
}

QLineEdit* SetupEdit(QWidget* parent, int id, QLabel* buddy)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(72);
    utTaskPanelDlg::SetControlId(edit, id);
    // The label is used untested, so it must be made before its edit.
    buddy->setBuddy(edit);
    return edit;
}

QPixmap ZZeroPicture(bool onTable)
{
    QPixmap picture(72, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The machine table, the material on it, and the zero plane on the surface or on the table.
    painter.fillRect(QRect(4, 30, 64, 6), QColor(110, 110, 110));
    painter.fillRect(QRect(12, 14, 48, 16), QColor(222, 184, 135));
    painter.setPen(QPen(QColor(140, 100, 60), 1));
    painter.drawRect(QRect(12, 14, 48, 16));
    // Pixel rows count downwards: the material spans 14 to 30, so 14 is its surface and 30 the
    // table top. The arrow rises 12 from there, to 2 or 18, and stays inside the picture.
    const int y = onTable ? 30 : 14;
    painter.setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
    painter.drawLine(2, y, 70, y);
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    painter.drawLine(36, y, 36, y - 12);
    painter.drawLine(36, y - 12, 33, y - 8);
    painter.drawLine(36, y - 12, 39, y - 8);
    return picture;
}

QPixmap GapsPicture()
{
    QPixmap picture(170, 60);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The material, a cutter above it and the two heights measured from the surface.
    painter.fillRect(QRect(4, 44, 162, 14), QColor(222, 184, 135));
    painter.setPen(QPen(QColor(140, 100, 60), 1));
    painter.drawRect(QRect(4, 44, 162, 14));
    painter.fillRect(QRect(26, 4, 8, 20), QColor(150, 150, 160));
    painter.setPen(QPen(QColor(0, 0, 160), 1, Qt::DashLine));
    painter.drawLine(4, 10, 120, 10);
    painter.drawLine(4, 30, 120, 30);
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    // Both heights end at 44, the material's surface. Z1 starts at 10 and is 34 long, Z2 starts at
    // 30 and is 14 long, matching the form's rule that plunge never exceeds clearance.
    painter.drawLine(100, 10, 100, 44);
    painter.drawLine(112, 30, 112, 44);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(QPoint(124, 14), QStringLiteral("Z1"));
    painter.drawText(QPoint(124, 34), QStringLiteral("Z2"));
    return picture;
}

QRadioButton* SetupZZeroRadio(QWidget* parent, int id, bool onTable, const QString& name)
{
    auto* radio = new QRadioButton(parent);
    utTaskPanelDlg::SetControlId(radio, id);
    radio->setIcon(ZZeroPicture(onTable));
    // The 72 by 40 picture keeps its proportions at 54 by 30. The radio has no text, so its name
    // is given as accessible name and tooltip.
    radio->setIconSize(QSize(54, 30));
    radio->setAccessibleName(name);
    radio->setToolTip(name);
    return radio;
}

void SetupOkCancelRow(QWidget* form, QGridLayout* grid, int row, std::function<void()> ok, std::function<void()> cancel)
{
    auto* okButton = new QPushButton(QStringLiteral("OK"), form);
    // Ids 1 and 2 equal kOkButton and kCancelButton of ToolpathPosForm and must stay in step with
    // them.
    utTaskPanelDlg::SetControlId(okButton, 1);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), form);
    utTaskPanelDlg::SetControlId(cancelButton, 2);
    grid->addWidget(okButton, row, 0);
    grid->addWidget(cancelButton, row, 1, 1, 2);
    // The empty row below the buttons takes the spare height, which keeps the controls together at
    // the top.
    grid->setRowStretch(row + 1, 1);
    // With the form as context the connections end when it is destroyed, so callbacks that
    // captured it are not called afterwards.
    QObject::connect(okButton, &QPushButton::clicked, form, std::move(ok));
    QObject::connect(cancelButton, &QPushButton::clicked, form, std::move(cancel));
}
