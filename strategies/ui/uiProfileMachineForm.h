#pragma once
// The form of the profile toolpath and of the three profile-based inlay operations: a normal profile (outside,
// inside or on the vectors), the male inlay plug, the stepped male inlay plug and the female inlay opening. Each
// mode has its template, caption, header bitmap and name format; the inlay modes fix the side and leave out the
// corner options. The secondary options live on the option pages of its page row. "Editar Pontes ..." hands the
// form's whole state (tool included) to the tab-editing form, which builds a new profile form from it when it
// closes, so that a later "Calcular" still replaces the toolpath being edited.

#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "strategies/ui/uiProfilePage.h"
#include "strategies/ui/uiToolpathForm.h"

#include <memory>

class QButtonGroup;
class QLabel;
class uiProfileAdvancedTabs;
class uiToolpathDialogData;

class uiProfileMachineForm : public uiToolpathForm, public uiProfilePageOwner
{
    Q_OBJECT
public:
    static constexpr const char* kFormClass = "uiProfileMachineForm";
    // The section of the tab settings (written by the tab-editing form only).
    static constexpr const char* kTabSection = "uiTabForm";
    static constexpr unsigned kCommand = 32896;

    enum Control
    {
        kStartDepth = 1182,
        kCutDepth = 1183,
        kInlayStepDepth = 1005,
        kInlayStepWidth = 1006,
        kSideOutside = 1001,
        kSideInside = 1003,
        kSideOn = 1004,
        kClimb = 1194,
        kConventional = 1195,
        kAllowance = 1133,
        kAllowanceLabel = 1238,
        kKeepStartPoints = 1237,
        kPageRow = 1327,
        kProjectToolpath = 1000,
        kStartDepthUnits = 1085,
        kCutDepthUnits = 1184,
        kAllowanceUnits = 1190,
    };

    // What each mode shows and fixes.
    struct ModeInfo
    {
        int templateId;
        int captionId;
        int bitmapId;
        unsigned nameFormat;
        int fixedSide; // -1: the side is the user's
    };
    // The mode's row (modes outside 0 .. 3 as 0).
    static const ModeInfo& GetModeInfo(int mode);
    // The side and direction picture for the side (0 .. 2) and direction (0 climb, 1 conventional).
    static int SidePicture(int side, int direction);

    // Takes the saved state (null for none), which the form consumes when it opens.
    uiProfileMachineForm(uiToolpathDialogData* state, int mode);
    ~uiProfileMachineForm() override;

    int GetMode() const { return m_profile.ProfileMode; }
    // The template, caption and header bitmap of the current mode.
    int GetDialogId() const;
    int GetCaptionId() const;
    int GetHeaderBitmapId() const;

    UUID GetToolpathId() const override { return m_profile.m_toolpathId; }
    void SetToolpathId(const UUID& id) override { m_profile.m_toolpathId = id; }

    // Pictures by side and direction, the allowance (not for "on the line" nor while corner sharpening applies),
    // the tool controls, the pages; true when a tool is set.
    bool UpdateControls() override;
    // String 125 or 126 into the unit labels of the depths and the allowance.
    void SetUnitLabels();
    // The host item is stored and handed to every page.
    void SetTaskPanelItem(fwTaskPanelGroupItem* item) override;

    // The saved state of the form: identifier, name, the tool (moved out of the form), the mode and the settings
    // in its list (the tab set is the caller's to add).
    std::unique_ptr<uiToolpathDialogData> CreateDialogData();
    // The state read back: its tool (taken), its tab, ramping and lead sets, identifier, name and settings (in the
    // job's units).
    void LoadFromDialogData(uiToolpathDialogData& state);

    // --- the option pages' owner ----------------------------------------------------------------------------
    mcProfileParameterData& GetProfileData() override { return m_profile; }
    mcRampingData& GetRampingData() override { return m_ramping; }
    mcLeadInOutData& GetLeadData() override { return m_leads; }
    mcTabFormData& GetTabData() { return m_tabs; }
    const mcTool* GetPageTool() const override { return GetTool(kMainTool); }
    double GetTypedCutDepth() const override;
    bool UpdateFormControls() override { return UpdateControls(); }
    // "Editar Pontes ...": the state with the tab settings goes to a new tab-editing form, which takes this
    // form's place in the toolpath tab (this form is deleted once the click is over).
    void OnEditTabs() override;
    void RedrawDrawing() override;

    // "Fechar": the toolpath tab rebuilt, the start points no longer shown.
    void OnClose() override;

    uiProfileAdvancedTabs* GetPages() const { return m_pages; }
    int GetSideIndex() const { return m_sideIndex; }
    int GetDirectionIndex() const { return m_directionIndex; }
    bool HasSavedState() const { return m_state != nullptr; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnInitDialog() override;
    void WriteUnitLabels() override;

    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    bool LoadsDefaultsBeforeRead() const override { return false; }
    bool ValidateStrategy() override;
    bool UsesProgress() const override { return false; }
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
    void OnCalculationSucceeded(mcToolpath* toolpath) override;
    void OnCalculationFailed() override;

private:
    // The inlay modes' side, and no square or sharpened corners there.
    void ApplyModeOverrides();
    void SetSide(int side);
    void SetDirection(int direction);

    mcProfileParameterData m_profile;
    mcTabFormData m_tabs;
    mcRampingData m_ramping;
    mcLeadInOutData m_leads;
    int m_sideIndex = 0;
    int m_directionIndex = 0;
    std::unique_ptr<uiToolpathDialogData> m_state;
    uiProfileAdvancedTabs* m_pages = nullptr;
    QLabel* m_sideHeading = nullptr;
    QButtonGroup* m_sides = nullptr;
    QButtonGroup* m_directions = nullptr;
    bool m_handedOver = false;
    int m_pageRow = 0;
};
