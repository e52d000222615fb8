#pragma once
// "Program Options": the application defaults in a property grid of four categories. The items edit copies of
// the defaults; StoreValues hands every copy to its setter (which keeps its own limits). The dialog has no Cancel:
// the application stores the values however the dialog closes. "Restore ALL Original Settings" writes the factory
// defaults at once and shows them.

#include "forms/ui/uiOptionsDialog.h"
#include "util/utColour.h"

class KorvaneOptions : public uiOptionsDialog
{
public:
    static constexpr int kTemplate = 602;
    static constexpr int kRestoreButton = 1025;

    explicit KorvaneOptions(QWidget* parent = nullptr);

    // Copies every value from its getter.
    void ReadValues();
    // Every value through its setter, in the fixed order.
    void StoreValues();
    // The factory defaults, written and shown.
    void OnRestoreDefaults();

    struct Values
    {
        bool saveTabLayout = false;
        bool saveDialogLayout = false;
        bool saveViewLayout = false;
        bool showSplash = false;
        bool shadedBackground = false;
        COLORREF topColour = 0;
        COLORREF bottomColour = 0;
        bool drawOrigin = false;
        bool swapTo3d = false;
        bool create2dPreviews = false;
        COLORREF previewColour = 0;
        bool opsWithPreview = false;
        int fixingTimeout = 0;
        bool tabletDriver = false;
        double tolerance2d = 0.0;
        double tolerance3d = 0.0;
        double toleranceKerfix = 0.0;
    };
    Values& GetValues() { return m_values; }

protected:
    void FillGrid(uiPropertyGrid* grid) override;

private:
    Values m_values;
};
