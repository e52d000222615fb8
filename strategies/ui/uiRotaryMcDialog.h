#pragma once
// The question of wrapped (rotary) output: the cylinder diameter and where Z zero lies on the cylinder, asked
// when toolpaths are written through a post-processor that wraps the X or the Y moves round a rotary axis. It
// only collects the two values; the caller decides the defaults and applies the answer.

#include "strategies/WrapOutput.h"
#include "util/ui/utTaskPanelDlg.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class uiRotaryMcDialog : public utTaskPanelDlg
{
    Q_OBJECT
public:
    enum
    {
        IDD = 494,
        IDC_DIAMETER = 1087,
        IDC_AXIS = 1580,
        IDC_UNITS = 1581,
        IDC_ZERO_HEADING = 1582,
        IDC_AXIS_HEADING = 1583,
        IDC_DIAMETER_LABEL = 1584,
        IDC_ON_SURFACE = 1585,
        IDC_ON_AXIS = 1586,
        IDC_ANGLE = 1587,
    };

    uiRotaryMcDialog(bool wrapX, double diameter, double wrappedLength, bool zOnSurface, bool inMM,
                     QWidget* parent = nullptr);
    ~uiRotaryMcDialog() override;

    // The diameter typed: "OK" and the angle text only while it is above 0; false otherwise.
    bool UpdateControls() override;

    // Read after IDOK.
    double diameter;
    bool zOnSurface;

    QLineEdit* DiameterEdit() const { return m_diameter; }
    QLabel* AxisLabel() const { return m_axis; }
    QLabel* UnitsLabel() const { return m_units; }
    QLabel* AngleLabel() const { return m_angle; }
    QRadioButton* SurfaceRadio() const { return m_surface; }
    QRadioButton* CentreRadio() const { return m_centre; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The dialog as the save forms show it for a request; true with the request's answer when accepted.
    static bool Ask(WrapDialogRequest& request, QWidget* parent);

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool m_wrapX;
    double m_wrappedLength;
    bool m_inMM;
    QLineEdit* m_diameter = nullptr;
    QLabel* m_axis = nullptr;
    QLabel* m_units = nullptr;
    QLabel* m_angle = nullptr;
    QRadioButton* m_surface = nullptr;
    QRadioButton* m_centre = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
