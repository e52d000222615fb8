#pragma once
// A property grid: categories as expandable rows, and under them items bound to values, each with one editor of
// its own that stays open (a Yes/No combo, a line edit for whole numbers or for numbers shown in a printf format,
// a colour button). Editing an item changes its bound value at once; a text that is not a finite number leaves
// the value as it was. The selected item's description shows below the rows.

#include "util/utColour.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class uiPropertyGrid : public QWidget
{
public:
    enum class Kind
    {
        kYesNo,
        kInteger,
        kNumber,
        kColour
    };
    struct Item
    {
        Kind kind;
        QString caption;
        QString description;
        void* value;    // bool, int, double or COLORREF, by kind
        QString format; // kNumber: the printf format ("%0.4f")
        QTreeWidgetItem* row = nullptr;
        QWidget* editor = nullptr;
    };

    explicit uiPropertyGrid(QWidget* parent = nullptr);

    // A new category row (expanded) and the items under it; the texts "Yes" and "No" of the Yes/No combos.
    QTreeWidgetItem* AddCategory(const QString& caption);
    void AddYesNo(QTreeWidgetItem* category, const QString& caption, const QString& description, bool* value);
    void AddInteger(QTreeWidgetItem* category, const QString& caption, const QString& description, int* value);
    void AddNumber(QTreeWidgetItem* category, const QString& caption, const QString& description, double* value,
                   const QString& format);
    void AddColour(QTreeWidgetItem* category, const QString& caption, const QString& description, COLORREF* value);
    void SetYesNoTexts(const QString& yes, const QString& no);

    // Every editor shows its bound value again.
    void Refresh();

    // Called while an item's line edit is being typed in (the in-place edit's change notification).
    std::function<void(const Item& item, QLineEdit* edit)> OnItemEdited;

    const std::vector<Item>& Items() const { return m_items; }
    QWidget* Editor(const QString& caption) const;
    QTreeWidget* Tree() const { return m_tree; }
    QLabel* Description() const { return m_description; }

private:
    void Add(Item item, QTreeWidgetItem* category);
    void Show(const Item& item);
    void Take(const Item& item);

    QTreeWidget* m_tree;
    QLabel* m_description;
    std::vector<Item> m_items;
    QString m_yes = QStringLiteral("Yes");
    QString m_no = QStringLiteral("No");
    bool m_showing = false;
};
