#pragma once
// The base of the program's options dialog: a resizable dialog whose body is a property grid that the derived
// dialog fills (FillGrid, once, when the dialog is built) and reads back on OK (ApplyGrid). While an item
// captioned "ItemsInMRUList" is typed in, a value above 20 becomes "20" with a beep.

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class uiPropertyGrid;

class uiOptionsDialog : public QDialog
{
public:
    static constexpr int kGridId = 442;
    static constexpr int kMaxRecentFiles = 20;

    explicit uiOptionsDialog(int templateId, QWidget* parent = nullptr);

    uiPropertyGrid* Grid() const { return m_grid; }
    QPushButton* OkButton() const { return m_ok; }

    // Builds the grid's contents; call once after construction (the derived dialog is complete then).
    void InitGrid();
    // OK: ApplyGrid, then the dialog closes with OK.
    void OnOK();

protected:
    virtual void FillGrid(uiPropertyGrid* grid) = 0;
    virtual void ApplyGrid(uiPropertyGrid* grid);
    // The row under the grid where the derived dialog adds its buttons, left of OK.
    QHBoxLayout* ButtonRow() const { return m_buttons; }

private:
    uiPropertyGrid* m_grid;
    QPushButton* m_ok;
    QHBoxLayout* m_buttons;
};
