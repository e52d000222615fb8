#pragma once
// "Definições de Snap": switches the 2D view's snapping aids. It holds no settings of its own: every control
// reads and writes the process-wide settings of the snap manager and its geometry part, the grid's and the
// document's guide manager's shown flag. A click on a check box takes effect at once; OK also stores the settings
// in the registry (geometry points, grid, guides, snap manager, in that order); any other close keeps the changes
// in memory only.

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class vcViewDocument;

class uiSnappingDialog : public QDialog
{
public:
    static constexpr int kTemplate = 477;
    static constexpr double kMaxAngleStep = 90.0;
    // How far the spacing must move to count as a change worth a redraw, in millimetre and inch jobs.
    static constexpr double kSpacingChangeMM = 0.02;
    static constexpr double kSpacingChangeInch = 0.002;
    // The largest spacing taken, in either unit.
    static constexpr double kMaxSpacing = 1.0e6;

    uiSnappingDialog(vcViewDocument* doc, bool inMM, QWidget* parent = nullptr);

    void WriteControls();
    void ReadControls();
    void UpdateControls();
    // OK: read, store, close.
    void OnOK();

    QCheckBox* Box(int id) const;
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* AngleEdit() const { return m_angle; }

private:
    QCheckBox* AddBox(int id, const QString& text, bool bold);

    vcViewDocument* m_doc;
    bool m_inMM;
    std::vector<QCheckBox*> m_boxes;
    QLabel* m_spacingLabel;
    QLineEdit* m_spacing;
    QLabel* m_spacingUnit;
    QLabel* m_angleLabel;
    QLineEdit* m_angle;
    QLabel* m_angleUnit;
    QPushButton* m_ok;
};
