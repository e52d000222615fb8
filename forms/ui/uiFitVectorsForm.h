#pragma once
// The task-panel form that turns the one selected image object into vectors: colour tracing (the image reduced
// to 2 to 16 colours, of which the ticked ones are traced as one region) or black-and-white tracing (a brightness
// threshold), with corner and noise filters and a live preview of what will be traced in the 2D view.
// "Vectorizar" traces the picture at twice its resolution through the boundary tracer and its curve stages and
// adds the contours, placed over the image, as one undoable action. A second run with "Substituir os vectores
// existentes" ticked replaces the previous result, as long as the newest undo state is still that result's.
//
// Settings: process-wide, in the settings section "uiFitVectorsForm", and on each image object ("fvf*"
// parameters), so that each image remembers the settings it was last vectorised or previewed with. The corner
// limit and pixel tolerance are the tracing's own ("TraceBitmap").

#include "drawing/vcSelectionMonitor.h"
#include "platform/fw/fwGuid.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utCQuantizer.h"
#include "util/utColour.h"

#include <array>
#include <functional>

class QCheckBox;
class QImage;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class utColourButton;
class vcCadBitmap;
class vcViewDocument;

class uiFitVectorsForm : public utTaskPanelDlg, public vcSelectionMonitor
{
public:
    static constexpr int kTemplateId = 347;
    static constexpr int kCaptionString = 417;
    static constexpr int kNoColoursMessage = 418;
    static constexpr int kUndoString = 419;
    static constexpr int kProgressString = 420;
    static constexpr int kPreviewTimerId = 124421;
    static constexpr int kPreviewDelayMs = 1000;
    static constexpr int kMaxColours = 16;

    struct Settings
    {
        bool useColours = true;
        int colourCount = 16;
        double threshold = 0.5;
        bool linkColours = true;
        COLORREF linkColour = RGB(200, 0, 0);
        double minBoundarySize = 2.0;
    };
    static Settings& GetSettings();

    // The slider mappings of the corner limit: position 100 - truncate((limit - 0.1) / 4.9 x 100) clamped to
    // 0..100, and back (100 - p) / 100 x 4.9 + 0.1 clamped to 0.1..5. They are not inverse: 1.0 shows 82, and
    // 82 gives a little less than 1.0.
    static int CornerSliderPosition(double limit);
    static double CornerLimitAt(int position);
    // The first palette entry, then every further entry unlike all found so far, at most 16.
    static int DistinctColours(const std::array<utRGBQuad, 256>& palette, std::array<utRGBQuad, 16>& colours);
    // (306 red + 601 green + 117 blue) >> 10.
    static int Brightness(const utRGBQuad& c);

    explicit uiFitVectorsForm(vcViewDocument* doc);
    ~uiFitVectorsForm() override;

    // Hooks of the job behind the form: the tool box takes the form away (button 2); the newest undo state's
    // identifier (false when there is none); the job's Undo.
    std::function<void()> closeRequested;
    std::function<bool(UUID*)> lastUndoStateId;
    std::function<void()> undo;

    bool UpdateControls() override;
    void SelectionChanged() override;
    // The one-second preview timer fired: a newly selected image's own settings are read.
    void OnPreviewTimer();
    // "Vectorizar".
    void Vectorise();
    // "Fechar".
    void Close();
    // The corner limit set (clamped) and the corner slider written to show it.
    void SetCornerLimit(double limit);

    // --- controls (for tests and scripts) ---------------------------------------------------------------------
    QRadioButton* ColourModeButton() const { return m_colourMode; }
    QRadioButton* ThresholdModeButton() const { return m_thresholdMode; }
    QSlider* ModeSlider() const { return m_modeSlider; }
    QSlider* CornerSlider() const { return m_cornerSlider; }
    QSlider* NoiseSlider() const { return m_noiseSlider; }
    QCheckBox* ColourBox(int i) const { return m_checks[size_t(i)]; }
    utColourButton* Swatch(int i) const { return m_swatches[size_t(i)]; }
    QPushButton* ResetButton() const { return m_reset; }
    QCheckBox* ReplaceBox() const { return m_replace; }
    QPushButton* VectoriseButton() const { return m_vectorise; }
    QPushButton* CloseButton() const { return m_close; }
    QLabel* NoImageLabel() const { return m_noImage; }
    QLabel* ModeValueLabel() const { return m_modeValue; }
    QLabel* CornerValueLabel() const { return m_cornerValue; }
    QTimer* PreviewTimer() const { return m_timer; }
    // The distinct colours shown (0 to 16) and their table.
    int GetColourCount() const { return m_colourCount; }
    const std::array<utRGBQuad, 16>& GetColours() const { return m_colours; }
    bool ResultExists() const { return m_resultExists; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void OnTaskPanelItemSet() override;

private:
    // The one selected object when it is an image; when it is a toolpath outline with a rendered picture.
    vcCadBitmap* SelectedImage() const;
    class vcCadToolpathOutline* SelectedOutline() const;
    // The outline's rendered picture as a traced picture: 1 where its pixel value is 0, its rows from the bottom.
    static bool BuildOutlineImage(const QImage& picture, class imgIndexedImage& out);
    void ReadImageParameters(vcCadBitmap* image);
    void WriteImageParameters(vcCadBitmap* image) const;
    void ReadRegistry();
    void WriteRegistry() const;
    void ForgetImage();
    void SetModeRange();
    void WriteModeSlider();
    void ReadModeSlider();
    void WriteCornerAndNoiseSliders();
    void SetMode(bool colours);
    // The indexed picture of what is traced and the indices traced; false (message 418 shown) when it cannot be
    // made.
    bool BuildTraceImage(vcCadBitmap* image, class imgIndexedImage& out, std::vector<int>& indices);
    void Release();

    vcViewDocument* m_doc;
    bool m_hosted = false;
    bool m_busy = false;
    bool m_sliderWrite = false;
    bool m_resultExists = false;
    UUID m_imageId{};
    UUID m_resultUndoId{};
    int m_colourCount = 0;
    std::array<utRGBQuad, 16> m_colours{};
    std::array<utRGBQuad, 256> m_palette{};
    std::array<utRGBQuad, 256> m_linkPalette{};

    QLabel* m_heading = nullptr;
    QRadioButton* m_colourMode = nullptr;
    QRadioButton* m_thresholdMode = nullptr;
    QLabel* m_modeLabel = nullptr;
    QSlider* m_modeSlider = nullptr;
    QLabel* m_min = nullptr;
    QLabel* m_max = nullptr;
    QLabel* m_modeValue = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_coloursLabel = nullptr;
    std::array<utColourButton*, 16> m_swatches{};
    std::array<QCheckBox*, 16> m_checks{};
    QCheckBox* m_link = nullptr;
    QLabel* m_linkLabel = nullptr;
    utColourButton* m_linkPicker = nullptr;
    QSlider* m_cornerSlider = nullptr;
    QLabel* m_cornerValue = nullptr;
    QSlider* m_noiseSlider = nullptr;
    QLabel* m_noiseValue = nullptr;
    QCheckBox* m_replace = nullptr;
    QLabel* m_noImage = nullptr;
    QPushButton* m_vectorise = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_timer = nullptr;
};
