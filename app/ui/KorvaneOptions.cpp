/*
 * Copies the application defaults into one Values struct, shows them as rows of a property grid
 * and writes them back through their setters. FillGrid gives the grid the addresses of members of
 * m_values, so a row works on the copy and not on the default itself. An edit therefore reaches
 * the defaults only when StoreValues is called. The restore button goes the other way round: it
 * resets the defaults first and then reads them back into the same copies.
 */
#include "app/ui/KorvaneOptions.h"

#include "app/KorvaneAppDefaults.h"
#include "forms/ui/uiPropertyGrid.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// A string's caption (the text before a line break) and description (the text after it, or `description`).
struct Texts
{
    QString caption;
    QString description;
};

// Splits at the first line break only, so later breaks stay in the description: "A\nB\nC" gives
// the caption "A" and the description "B\nC". A break in the caption's string wins over
// descriptionId, whose string is then not loaded. An id of 0 means there is no separate
// description.
Texts ItemTexts(unsigned captionId, unsigned descriptionId)
{
    const QString text = kfxLoadString(captionId);
    const int cut = text.indexOf(QLatin1Char('\n'));
    if (cut >= 0)
        return {text.left(cut), text.mid(cut + 1)};
    return {text, descriptionId ? kfxLoadString(descriptionId) : QString()};
}

} // namespace

KorvaneOptions::KorvaneOptions(QWidget* parent) : uiOptionsDialog(kTemplate, parent)
{
    setWindowTitle(QStringLiteral("Program Options"));
    setAccessibleName(windowTitle());
    auto* restore = new QPushButton(QStringLiteral("Restore ALL Original Settings"), this);
    restore->setAccessibleName(restore->text());
    // A push button inside a QDialog is auto-default unless told otherwise, so without this the
    // Enter key could set off the reset.
    restore->setAutoDefault(false);
    utTaskPanelDlg::SetControlId(restore, kRestoreButton);
    ButtonRow()->addWidget(restore);
    connect(restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    // The copies are filled before the grid is set up, so that its rows find the current defaults
    // and not the false and 0 of a fresh Values.
    ReadValues();
    InitGrid();
}

void KorvaneOptions::ReadValues()
{
    // Replaces every member of m_values, so edits that have not gone through StoreValues are lost.
    Values& v = m_values;
    v.saveTabLayout = GetWindowPreserveTabLayout();
    v.saveDialogLayout = GetWindowPreserveDialogLayout();
    v.saveViewLayout = GetWindowPreserveViewLayout();
    v.showSplash = GetWindowShowSplashScreen();
    v.shadedBackground = Get3dViewUseShadedBackground();
    v.topColour = Get3dViewTopShadedBackgroundColour();
    v.bottomColour = Get3dViewBottomShadedBackgroundColour();
    v.drawOrigin = Get3dViewDrawOrigin();
    v.swapTo3d = GetSwapTo3dWhenCalcToolpath();
    v.create2dPreviews = GetCreate2dToolpathPreviews();
    v.previewColour = Get2dToolpathPreviewSolidColour();
    v.opsWithPreview = GetToolpathOpsVisibleWithPreview();
    v.fixingTimeout = GetToolpathGeometryFixingTimeout();
    v.tabletDriver = GetUseTabletDriver();
    v.tolerance2d = Get2dToolpathTolerance();
    // FillGrid makes no row for this value or for tabletDriver. They are read all the same because
    // StoreValues writes them back; without this it would store the initial 0.0 and false.
    v.tolerance3d = Get3dToolpathTolerance();
    v.toleranceKerfix = GetKerfixToolpathTolerance();
}

void KorvaneOptions::FillGrid(uiPropertyGrid* grid)
{
    Values& v = m_values;
    grid->SetYesNoTexts(kfxLoadString(716), kfxLoadString(717));
    const auto yesNo = [grid](QTreeWidgetItem* category, unsigned caption, unsigned description, bool* value) {
        const Texts t = ItemTexts(caption, description);
        grid->AddYesNo(category, t.caption, t.description, value);
    };
    const auto colour = [grid](QTreeWidgetItem* category, unsigned caption, unsigned description, COLORREF* value) {
        const Texts t = ItemTexts(caption, description);
        grid->AddColour(category, t.caption, t.description, value);
    };
    // A printf-style format with four decimals: 0.01 becomes 0.0100.
    const QString fourDecimals = QStringLiteral("%0.4f");

    QTreeWidgetItem* window = grid->AddCategory(kfxLoadString(728));
    yesNo(window, 729, 730, &v.saveTabLayout);
    yesNo(window, 731, 732, &v.saveDialogLayout);
    yesNo(window, 733, 734, &v.saveViewLayout);
    yesNo(window, 735, 736, &v.showSplash);

    QTreeWidgetItem* view3d = grid->AddCategory(kfxLoadString(737));
    yesNo(view3d, 740, 741, &v.shadedBackground);
    colour(view3d, 742, 743, &v.topColour);
    colour(view3d, 744, 745, &v.bottomColour);
    yesNo(view3d, 746, 747, &v.drawOrigin);

    QTreeWidgetItem* toolpaths = grid->AddCategory(kfxLoadString(738));
    yesNo(toolpaths, 748, 749, &v.opsWithPreview);
    yesNo(toolpaths, 750, 751, &v.swapTo3d);
    colour(toolpaths, 752, 753, &v.previewColour);
    yesNo(toolpaths, 754, 755, &v.create2dPreviews);
    const Texts timeout = ItemTexts(756, 757);
    grid->AddInteger(toolpaths, timeout.caption, timeout.description, &v.fixingTimeout);
    // With 0 as the second id, the description is whatever follows a line break in string 760, or
    // empty when it has none.
    const Texts tolerance2d = ItemTexts(760, 0);
    grid->AddNumber(toolpaths, tolerance2d.caption, tolerance2d.description, &v.tolerance2d, fourDecimals);
    const Texts toleranceKerfix = ItemTexts(762, 0);
    grid->AddNumber(toolpaths, toleranceKerfix.caption, toleranceKerfix.description, &v.toleranceKerfix, fourDecimals);

    grid->AddCategory(kfxLoadString(739));
}

void KorvaneOptions::StoreValues()
{
    // Writes all the copies, changed or not. A setter may limit what it is given, so a copy can
    // differ from the stored default until ReadValues runs again.
    const Values& v = m_values;
    SetWindowPreserveTabLayout(v.saveTabLayout);
    SetWindowPreserveDialogLayout(v.saveDialogLayout);
    SetWindowPreserveViewLayout(v.saveViewLayout);
    SetWindowShowSplashScreen(v.showSplash);
    Set3dViewUseShadedBackground(v.shadedBackground);
    Set3dViewTopShadedBackgroundColour(v.topColour);
    Set3dViewBottomShadedBackgroundColour(v.bottomColour);
    Set3dViewDrawOrigin(v.drawOrigin);
    SetSwapTo3dWhenCalcToolpath(v.swapTo3d);
    SetCreate2dToolpathPreviews(v.create2dPreviews);
    Set2dToolpathPreviewSolidColour(v.previewColour);
    SetToolpathOpsVisibleWithPreview(v.opsWithPreview);
    SetToolpathGeometryFixingTimeoutDefault(v.fixingTimeout);
    Set2dToolpathTolerance(v.tolerance2d);
    Set3dToolpathTolerance(v.tolerance3d);
    SetKerfixToolpathTolerance(v.toleranceKerfix);
    SetUseTabletDriver(v.tabletDriver);
}

void KorvaneOptions::OnRestoreDefaults()
{
    // The order matters: without ReadValues after the reset, the copies would keep the old values
    // and the next StoreValues would write them over the restored defaults. Refresh comes last,
    // when the copies behind the rows are up to date.
    ResetAppDefaults();
    ReadValues();
    Grid()->Refresh();
}
