#pragma once
// The fillet form (template 480): the radius and the fillet type that the fillet tool reads at every mouse
// event while the form is shown. The radius is one value for the whole process; the registry section
// "uiFilletForm" keeps it ("FilletRadius") and the last type ("FilletType", written but never read back: every
// new form starts with a normal fillet).

#include "forms/ui/uiDrawingFormBase.h"

class uiFilletForm : public uiDrawingFormBase
{
public:
    static constexpr int kRadiusEdit = 1008;
    static constexpr int kTypeRadios[3] = {1883, 1884, 1885};

    explicit uiFilletForm(vcViewDocument* doc);
    ~uiFilletForm() override;

    // The radius the tool works with: radius x sqrt 2 for the dog-bone, else the radius.
    double GetFilletRadius() const;
    int GetFilletType() const { return m_type; }
    bool GetFilletChoice(vcFilletChoice* out) const override;
    void ReadControls() override;
    void WriteControls() override;
    // Button 2: the registry is written, the form leaves the tool box.
    void OnClose();

    // The process-wide radius in the job's units.
    static double GetSharedRadius();
    static void SetSharedRadius(double radius);

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;

private:
    int m_type = 0;
};
