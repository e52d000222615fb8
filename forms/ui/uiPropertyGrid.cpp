/*
 * Shows a two-column tree of captions and editors, each editor bound to a variable of the caller
 * through a pointer. Add builds the row, stores it in m_items and connects its editor; from then
 * on Take writes each valid edit straight into the variable, with no separate step to apply it.
 * Show goes the other way and raises m_showing, so that filling an editor is not taken for an
 * edit. The variables must outlive the grid's use of them, and Refresh has to be called after
 * other code changes them.
 */
#include "forms/ui/uiPropertyGrid.h"

#include "forms/ui/uiColourPicker.h"
#include "util/ui/utColourButton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

uiPropertyGrid::uiPropertyGrid(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget(this)), m_description(new QLabel(this))
{
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(QStringLiteral("Propriedades"));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(48);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setAccessibleName(QStringLiteral("Descrição"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_description);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        // Category rows are not in m_items, so choosing one falls through and clears the
        // description. The texts are escaped because the label is given markup.
        for (const Item& item : m_items)
            if (item.row == row) {
                m_description->setText(QStringLiteral("<b>%1</b><br>%2")
                                           .arg(item.caption.toHtmlEscaped(), item.description.toHtmlEscaped()));
                return;
            }
        m_description->clear();
    });
}

QTreeWidgetItem* uiPropertyGrid::AddCategory(const QString& caption)
{
    auto* row = new QTreeWidgetItem(m_tree, {caption});
    QFont font = row->font(0);
    font.setBold(true);
    row->setFont(0, font);
    row->setFirstColumnSpanned(true);
    row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    row->setExpanded(true);
    return row;
}

// The texts are copied into a combo box when its row is added, so they must be set before
// AddYesNo; rows already there don't change.
void uiPropertyGrid::SetYesNoTexts(const QString& yes, const QString& no)
{
    m_yes = yes;
    m_no = no;
}

void uiPropertyGrid::AddYesNo(QTreeWidgetItem* category, const QString& caption, const QString& description,
                              bool* value)
{
    Add({Kind::kYesNo, caption, description, value, QString()}, category);
}

void uiPropertyGrid::AddInteger(QTreeWidgetItem* category, const QString& caption, const QString& description,
                                int* value)
{
    Add({Kind::kInteger, caption, description, value, QString()}, category);
}

void uiPropertyGrid::AddNumber(QTreeWidgetItem* category, const QString& caption, const QString& description,
                               double* value, const QString& format)
{
    Add({Kind::kNumber, caption, description, value, format}, category);
}

void uiPropertyGrid::AddColour(QTreeWidgetItem* category, const QString& caption, const QString& description,
                               COLORREF* value)
{
    Add({Kind::kColour, caption, description, value, QString()}, category);
}

void uiPropertyGrid::Add(Item item, QTreeWidgetItem* category)
{
    item.row = new QTreeWidgetItem(category, {item.caption});
    item.row->setToolTip(0, item.description);
    switch (item.kind) {
    case Kind::kYesNo: {
        auto* combo = new QComboBox;
        combo->addItems({m_yes, m_no});
        item.editor = combo;
        break;
    }
    case Kind::kInteger:
    case Kind::kNumber:
        item.editor = new QLineEdit;
        break;
    case Kind::kColour: {
        auto* picker = new uiColourPicker(QString());
        picker->Button()->setAccessibleName(item.caption);
        item.editor = picker;
        break;
    }
    }
    item.editor->setAccessibleName(item.caption);
    item.editor->setAccessibleDescription(item.description);
    item.editor->setToolTip(item.description);
    // The tree takes ownership of the editor, which was created without a parent.
    m_tree->setItemWidget(item.row, 1, item.editor);
    m_items.push_back(item);
    const size_t index = m_items.size() - 1;
    // The handlers keep the index instead of a reference, because m_items can move its elements
    // when a later row is added. Rows must therefore keep their place in it.
    const auto take = [this, index] {
        if (!m_showing)
            Take(m_items[index]);
    };
    if (auto* combo = qobject_cast<QComboBox*>(item.editor))
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, take);
    else if (auto* edit = qobject_cast<QLineEdit*>(item.editor))
        connect(edit, &QLineEdit::textChanged, this, [this, index, edit, take] {
            if (m_showing)
                return;
            // The hook runs before the value is taken, so take reads whatever text the hook leaves
            // in the edit.
            if (OnItemEdited)
                OnItemEdited(m_items[index], edit);
            take();
        });
    else if (auto* picker = dynamic_cast<uiColourPicker*>(item.editor))
        picker->OnAccepted = [take](COLORREF) { take(); };
    Show(m_items.back());
}

// Writing back while showing would lose digits: 1.2345 with the format "%.2f" is shown as 1.23,
// and Take would then store 1.23 in the variable.
void uiPropertyGrid::Show(const Item& item)
{
    m_showing = true;
    switch (item.kind) {
    case Kind::kYesNo:
        static_cast<QComboBox*>(item.editor)->setCurrentIndex(*static_cast<bool*>(item.value) ? 0 : 1);
        break;
    case Kind::kInteger:
        static_cast<QLineEdit*>(item.editor)->setText(QString::number(*static_cast<int*>(item.value)));
        break;
    case Kind::kNumber:
        static_cast<QLineEdit*>(item.editor)
            ->setText(QString::asprintf(item.format.toLatin1().constData(), *static_cast<double*>(item.value)));
        break;
    case Kind::kColour:
        static_cast<uiColourPicker*>(item.editor)->SetColour(*static_cast<COLORREF*>(item.value));
        break;
    }
    m_showing = false;
}

// Runs on every change of the text, so half-typed input is normal: "-" doesn't parse and the
// variable keeps its last value until "-5" is complete.
void uiPropertyGrid::Take(const Item& item)
{
    switch (item.kind) {
    case Kind::kYesNo:
        *static_cast<bool*>(item.value) = static_cast<QComboBox*>(item.editor)->currentIndex() == 0;
        break;
    case Kind::kInteger: {
        bool ok = false;
        const int v = static_cast<QLineEdit*>(item.editor)->text().trimmed().toInt(&ok);
        if (ok)
            *static_cast<int*>(item.value) = v;
        break;
    }
    case Kind::kNumber: {
        bool ok = false;
        const double v = QLocale::c().toDouble(static_cast<QLineEdit*>(item.editor)->text().trimmed(), &ok);
        // The parser also accepts "inf" and "nan", which are kept out of the variable here.
        if (ok && std::isfinite(v))
            *static_cast<double*>(item.value) = v;
        break;
    }
    case Kind::kColour:
        *static_cast<COLORREF*>(item.value) = static_cast<uiColourPicker*>(item.editor)->GetColour();
        break;
    }
}

// Also replaces text that could not be parsed with the value that is really stored.
void uiPropertyGrid::Refresh()
{
    for (const Item& item : m_items)
        Show(item);
}

// The first row with the caption wins. For a colour it gives the button inside the picker, and
// null if no row matches.
QWidget* uiPropertyGrid::Editor(const QString& caption) const
{
    for (const Item& item : m_items)
        if (item.caption == caption)
            return item.kind == Kind::kColour ? static_cast<uiColourPicker*>(item.editor)->Button() : item.editor;
    return nullptr;
}
