#pragma once
// "Propriedades da Guia": moves, locks or deletes one guide line and creates new guides parallel to it, at an
// absolute position (the dialog then edits the new guide) or as a row of `count` guides at a fixed offset. The
// count and the offset belong to the process: the next opening offers them again. Guides are not undoable.
//
// Every field must hold a finite number within kLimit; a field that does not is not taken (Aplicar greys while
// the new position is not a number, and an action shows the value in force again).

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class uiUpDown;
class vcCadViewFrame;
class vcGuideLine;
class vcViewDocument;

class uiGuidePropertiesDialog : public QDialog
{
public:
    static constexpr int kTemplate = 476;
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 999;
    static constexpr unsigned kZeroOffsetString = 511;
    static constexpr double kPositionTolerance = 0.001;
    static constexpr double kLimit = 1.0e6;
    static constexpr int kDeletedResult = 8;

    uiGuidePropertiesDialog(vcGuideLine* guide, vcCadViewFrame* view, vcViewDocument* doc, bool inMM,
                            QWidget* parent = nullptr);

    // The process-wide values (1 and 1.0 at program start).
    static int GetCount();
    static double GetOffset();
    static void SetCountAndOffset(int count, double offset);

    vcGuideLine* GetGuide() const { return m_guide; }
    double GetCurrentPosition() const { return m_current; }
    bool IsAbsoluteMode() const { return m_absoluteMode; }

    void WriteControls();
    void ReadControls();
    void UpdateControls();

    // The handlers (also what tests press).
    void OnApply();
    void OnDelete();
    void OnCreate();
    void OnStep(int delta);

    QLineEdit* NewPositionEdit() const { return m_newEdit; }
    QLineEdit* CountEdit() const { return m_countEdit; }
    QLineEdit* ValueEdit() const { return m_valueEdit; }
    QCheckBox* LockBox() const { return m_lock; }
    QRadioButton* AbsoluteRadio() const { return m_absolute; }
    QRadioButton* RelativeRadio() const { return m_relative; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CreateButton() const { return m_create; }
    QPushButton* DeleteButton() const { return m_delete; }
    QLabel* CurrentLabel() const { return m_currentLabel; }

private:
    // The guide's position along its normal: X of a vertical, Y of a horizontal guide, else 0.
    static double PositionOf(const vcGuideLine* guide);
    void AddGuide(vcGuideLine* guide, bool redraw);
    void Invalidate();

    vcGuideLine* m_guide;
    vcCadViewFrame* m_view;
    vcViewDocument* m_doc;
    bool m_inMM;
    double m_current = 0.0;
    double m_new = 0.0;
    double m_absolutePosition = 0.0;
    bool m_absoluteMode = true;
    bool m_newValid = true;
    bool m_writing = false;

    QLabel* m_currentLabel;
    QLineEdit* m_newEdit;
    QCheckBox* m_lock;
    QPushButton* m_delete;
    QPushButton* m_apply;
    QRadioButton* m_absolute;
    QRadioButton* m_relative;
    QLabel* m_countLabel;
    QLineEdit* m_countEdit;
    uiUpDown* m_upDown;
    QLineEdit* m_valueEdit;
    QPushButton* m_create;
    QPushButton* m_close;
};
