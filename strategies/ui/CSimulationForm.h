#pragma once
// The simulation form of the toolpath tab (command 32913, template 185, caption 137 "Previsão"), shown below the
// toolpath list: it simulates the current or every toolpath into the job's simulation model in the 3D view, and
// sets how the simulated material looks: a solid colour or a texture picture for the uncut material, and how cut
// areas are coloured (the material look, one fill colour, or each toolpath's own colour). While it is open the 3D
// view shows the simulation model; the shading settings are saved when it goes.

#include "machining/mcToolpathMonitor.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utColour.h"

#include <QToolButton>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class cmMeshModel;
class mcToolpath;
class mcToolpathOutput;
class y3dGraphicsView;

// A colour picker: a button showing its colour with a menu of "Mais cores..." (the colour dialog) and, when it
// offers one, "Sem cor" (no colour, kNoToolpathColour).
class CSimulationColourPicker : public QToolButton
{
    Q_OBJECT
public:
    explicit CSimulationColourPicker(QWidget* parent, bool offerNoColour);
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    // What choosing in the menu does: the colour stored, then the signal.
    void Choose(COLORREF colour);
    void ChooseNoColour();

signals:
    void colourChosen(COLORREF colour);
    void noColourChosen();

private:
    COLORREF m_colour = 0;
};

class CSimulationForm : public utTaskPanelDlg, public mcToolpathMonitor
{
    Q_OBJECT
public:
    static constexpr unsigned kCommandId = 32913;
    static constexpr int kTemplateId = 185;
    static constexpr int kCaptionString = 137;
    static constexpr int kIconId = 185;
    enum : int
    {
        kMaterialCombo = 1019,
        kMaterialColourLabel = 1865,
        kMaterialColourPicker = 1018,
        kCutColourHeading = 1866,
        kFillMaterialRadio = 1861,
        kFillInlayRadio = 1862,
        kFillToolpathRadio = 1863,
        kInlayColourPicker = 1015,
        kToolpathColourPicker = 1860,
        kSetAllButton = 1864,
        kAnimateCheck = 1021,
        kDrawToolCheck = 1030,
        kSimulateButton = 1027,
        kSimulateAllButton = 1029,
        kRemoveOffcutsButton = 1031,
        kResetButton = 1025,
        kSaveImageButton = 1026,
        kCloseButton = 2,
        kFillMaterialPicture = 188,
        kFillOtherPicture = 189,
        kAnimatePicture = 190,
        kNoAnimatePicture = 194,
        kTexturePicture = 191,
        kSolidPicture = 195,
    };

    // Reads the shading settings; attached to the process-wide toolpath manager.
    explicit CSimulationForm(QWidget* parent = nullptr);
    // Saves the shading settings; with a composite model the simulation model is hidden again.
    ~CSimulationForm() override;

    bool IsInitialised() const { return m_initialised; }
    QWidget* Control(int id) const { return GetDlgItem(id); }
    CSimulationColourPicker* Picker(int id) const;

    // Fill mode 0 disables the inlay and toolpath colours and "Definir Todas"; 1 enables the inlay colour only;
    // 2 the toolpath colour and "Definir Todas". The material colour only for the solid colour; draw tool only
    // while animating. Pictures by fill mode, animation and material. True.
    bool UpdateControls() override;
    // After initialisation: the current toolpath's colour in the toolpath colour picker; the controls refreshed.
    void OnToolpathsChanged() override;
    void OnCurrentToolpathChanged(mcToolpath* toolpath) override;
    void OnToolpathListChanged() override;

    void OnSimulate();
    void OnSimulateAll();
    void OnRemoveOffcuts();
    void OnReset();
    void OnSaveImage();
    void OnClose();
    void OnFillModeClicked();
    void OnMaterialChanged();
    void OnMaterialColour();
    void OnInlayColour();
    void OnToolpathColour();
    void OnToolpathColourNone();
    void OnSetAll();
    void OnCheckClicked();

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    // Reads the controls and refreshes them (each handler's first step).
    void ReadControls();
    // The end of the handlers that change the look: the 3D view redrawn, the job marked modified.
    void LookChanged();
    // The toolpath colour given to one toolpath, with colour mode 1 for a colour and 0 for none.
    void ApplyToolpathColour(mcToolpath* toolpath, bool none);
    // The toolpath colour (or none) given to the current toolpath and painted into its cells in fill mode 2.
    void ColourCurrentToolpath(bool none);
    void Simulate(bool all);

    QComboBox* m_material = nullptr;
    QRadioButton* m_fill[3] = {};
    QCheckBox* m_animate = nullptr;
    QCheckBox* m_drawTool = nullptr;
    bool m_initialised = false;
};

// The simulation form is open (the job setup form asks).
bool IsSimulationFormOpen();
// Shows a new simulation form in the toolpath tab below the list; false without a job or a tool box.
bool ShowSimulationForm();
// Adds the display names of the texture list to the combo: entry 0 left out without `withFirst`, its text
// replaced by `firstText` when one is given. True when the list has more than one entry.
bool FillMaterialCombo(QComboBox* combo, bool withFirst, const QString& firstText = QString());
// The simulation output of a toolpath swept into the model in the 3D view, with the animation of the shading
// settings, the progress bar in the status bar and the tool windows switched through `enableToolWindows`; null
// when the tool cannot be copied.
std::unique_ptr<mcToolpathOutput> CreateToolpathSimulationOutput(mcToolpath* toolpath, cmMeshModel* model,
                                                                 y3dGraphicsView* view, bool showTool,
                                                                 QStatusBar* statusBar,
                                                                 std::function<void(bool)> enableToolWindows);
