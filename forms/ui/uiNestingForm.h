#pragma once
// The nesting form (template 561, "Optimizar Vectores"): turns the selection into parts, describes the sheet (the
// material's rectangle, or the first selected vector as an outline), runs a nesting run and replaces the
// selection by the placed copies over as many sheets as the run used, as one undoable action; it also edits the
// selected objects' number of copies ("nestNumCopies"). Its tool is "vcNestTool". Settings live in the registry
// section "uiNestingForm".

#include "drawing/vcCadLayerMonitor.h"
#include "forms/ui/uiDrawingFormBase.h"
#include "io/nestSession.h"

#include <memory>

class QCheckBox;
class QComboBox;
class vcCadObject;

class uiNestingForm : public uiDrawingFormBase
{
public:
    static constexpr int kTemplateId = 561;
    static constexpr int kCaptionId = 678;
    static constexpr int kToolDiameterEdit = 1805, kClearanceEdit = 1808, kBorderGapEdit = 1005;
    static constexpr int kRotateBox = 1000, kStepEdit = 1814, kMirrorBox = 1816, kPartInPartBox = 1817;
    static constexpr int kFirstCornerRadio = 1450, kAlongXRadio = 1820, kAlongYRadio = 1821;
    static constexpr int kOutlineBox = 1822, kCopiesEdit = 1825, kCopiesSpin = 1826, kApplyButton = 1833;
    static constexpr int kSheetCombo = 1400;

    explicit uiNestingForm(vcViewDocument* doc);
    ~uiNestingForm() override;

    // "Aplicar": the number of copies written into the selected objects.
    void OnApply();
    // "Optimizar": the whole nesting of the selection (the steps of the form's contract, messages included).
    void OnNest();
    // One step of the up-down control (negative: one more copy).
    void OnCopiesStep(int delta);
    void OnSheetChosen(int index);

    void SelectionChanged() override;
    void SelectionCleared() override;
    // The sheet combo, filled again on every change of the layers or sheets.
    void FillSheets();
    bool CopiesChanged() const { return m_copiesChanged; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void ReleaseDocument() override;

private:
    class LayerWatch;
    void ReadSettings();
    void WriteSettings() const;
    void UpdateEnabling();
    void ShowCopies();
    std::vector<std::unique_ptr<nestPartData>> MakeParts(std::unique_ptr<vdContourGroup> group, int kind,
                                                         vcCadObject* source, int* number) const;
    bool PlaceCopy(const nestNestedPart& copy, int sheet, const geMatrix3& base);
    bool AddNestedObjectCopyToDocument(const UUID& id, int sheet, const geMatrix3& placement, const geMatrix3& base);

    nestParameters m_parameters;
    double m_borderGap = 0.0;
    int m_corner = 0;
    int m_direction = 0;
    bool m_outline = false;
    bool m_copiesChanged = false;
    UUID m_lastNesting{};
    bool m_controlsReady = false;
    std::unique_ptr<LayerWatch> m_layerWatch;
};
