#pragma once
// The measure form (template 348): switches the measure tool between measuring between two points and
// inspecting a clicked span with its vector, and shows what the tool measures in read-only fields named by
// their labels. Nothing is kept in the registry.

#include "forms/ui/uiDrawingFormBase.h"
#include "view2d/vcMeasureReadout.h"
#include "view2d/vcMeasureTool.h"

class uiMeasureForm : public uiDrawingFormBase, public vcMeasureToolMonitor
{
public:
    static constexpr int kPointRadio = 1001;
    static constexpr int kContourRadio = 1002;

    explicit uiMeasureForm(vcViewDocument* doc);
    ~uiMeasureForm() override;

    void MeasureChanged(vcMeasureTool* tool) override;
    // The mode radios.
    void OnPointMode();
    void OnContourMode();
    const vcMeasureReadout& Readout() const { return m_readout; }
    QLineEdit* Field(const QString& name) const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;

private:
    vcMeasureTool* CurrentMeasureTool() const;
    // The read-out copied into the fields and pictures.
    void Show();

    vcMeasureReadout m_readout;
};
