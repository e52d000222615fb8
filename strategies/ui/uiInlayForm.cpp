/*
 * Offers the kinds of inlay as buttons and replaces itself with the profile or pocket form chosen.
 * Every launch passes CanLaunch and then the material test before a form is created, so a refused
 * click leaves nothing to clean up. The three profile buttons share LaunchProfile and differ by
 * the mode they pass; the pocket button has its own path because it can open the material setup
 * first. ShowForm hands the new form to the host, which decides whether it is kept.
 */
#include "strategies/ui/uiInlayForm.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcParameterSetEnums.h"
#include "resources/kfxStringTable.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "strategies/ui/uiPocketMachineForm.h"
#include "strategies/ui/uiProfileMachineForm.h"
#include "strategies/ui/uiProfilePage.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/utSoundSink.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The beep of a command without a job.
constexpr unsigned kBeepFrequency = 3000;
constexpr unsigned kBeepMs = 250;

// Ties the command number to a function that makes a fresh launcher; the template number serves as
// the header bitmap as well.
uiToolpathFormRegistration registration(uiInlayForm::kCommand, [] {
    return uiToolpathFormShow{new uiInlayForm, int(uiInlayForm::kTemplate), int(uiInlayForm::kCaption),
                              int(uiInlayForm::kTemplate)};
});

bool MaterialReady()
{
    // Both tests have to pass: the block must hold values, and the setup must count as done.
    return !mcGetMaterialBlock().IsUnset() && IsMaterialSetUp();
}

// Shows the form in the toolpath tab in the place of what it holds (the launcher is deleted once the click is
// over); a form the program has no tool box for is deleted.
void ShowForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId)
{
    // After a true result the form belongs to the host. The ids are passed in as plain numbers, so
    // nothing is read from the form once it has been handed over.
    if (!GetStrategyHost().ShowToolpathForm(form, templateId, captionId, iconId, !form->IsFullPanel()))
        delete form;
}

} // namespace

uiInlayForm::uiInlayForm(QWidget* parent) : utTaskPanelDlg(parent)
{
    SetFullPanel(true);
    setAccessibleName(kfxLoadString(kCaption));
}

uiInlayForm::~uiInlayForm() = default;

bool uiInlayForm::CreateControls(unsigned /*templateId*/)
{
    auto* grid = new QGridLayout(this);
    const auto label = [&](int id, const QString& text, bool bold) { uiAddRowLabel(grid, this, id, text, bold, 2); };
    // A null handler leaves the button unconnected, and picture 0 leaves the second column empty.
    // The click lambda copies the handler, since the parameter is gone by the time of a click.
    const auto button = [&](int id, const QString& text, void (uiInlayForm::*handler)(), int picture) {
        const int row = grid->rowCount();
        auto* b = new QPushButton(text, this);
        SetControlId(b, id);
        grid->addWidget(b, row, 0);
        if (picture)
            grid->addWidget(AddPictureControl(picture, QRect(0, 0, 48, 32), true), row, 1);
        if (handler)
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };

    label(kPrompt, QStringLiteral("Seleccione o tipo de entalhe que deseja criar"), false);
    label(kMaleHeading, QStringLiteral("Entalhe Macho"), true);
    button(kMale, QStringLiteral("Directo"), &uiInlayForm::OnMaleInlay, 572);
    button(kSteppedMale, QStringLiteral("Escadeado"), &uiInlayForm::OnSteppedMaleInlay, 576);
    label(kFemaleHeading, QStringLiteral("Entalhe Fêmea (Cavidade)"), true);
    button(kFemalePocket, QStringLiteral("Rebaixo"), &uiInlayForm::OnFemalePocket, 575);
    button(kFemaleOpening, QStringLiteral("Abertura"), &uiInlayForm::OnFemaleOpening, 0);
    // The stepped female operations are not offered.
    button(kSteppedFemalePocket, QStringLiteral("Rebaixo Escadeado"), nullptr, 0)->hide();
    button(kSteppedFemaleOpening, QStringLiteral("Abertura Escadeada"), nullptr, 0)->hide();
    AddPictureControl(574, QRect(0, 0, 48, 32), false);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    SetControlId(cancel, kCancel);
    grid->addWidget(cancel, grid->rowCount(), 0);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

void uiInlayForm::OnCancel()
{
    GetStrategyHost().ShowToolpathTab();
}

bool uiInlayForm::CanLaunch()
{
    // The order matters for the sound: a click while the host is working is dropped silently, even
    // without a document, and the beep is kept for an idle program that has no job.
    StrategyHost& host = GetStrategyHost();
    if (host.IsWorking())
        return false;
    if (!host.GetDocument()) {
        utBeep(kBeepFrequency, kBeepMs);
        return false;
    }
    return true;
}

void uiInlayForm::LaunchProfile(int mode)
{
    // Unlike the pocket button, this path does not open the material setup: without a material the
    // click ends here silently. The mode goes unchanged to the profile form, which then supplies
    // its own dialog, caption and bitmap ids.
    if (!CanLaunch() || !MaterialReady())
        return;
    auto* form = new uiProfileMachineForm(nullptr, mode);
    ShowForm(form, form->GetDialogId(), form->GetCaptionId(), form->GetHeaderBitmapId());
}

void uiInlayForm::OnMaleInlay()
{
    LaunchProfile(PROFILE_MALE_INLAY);
}

void uiInlayForm::OnSteppedMaleInlay()
{
    LaunchProfile(PROFILE_STEPPED_MALE_INLAY);
}

void uiInlayForm::OnFemaleOpening()
{
    LaunchProfile(PROFILE_FEMALE_INLAY);
}

void uiInlayForm::OnFemalePocket()
{
    if (!CanLaunch())
        return;
    // Tested after CanLaunch, so the setup form is not opened without a job or during other work.
    if (!MaterialReady()) {
        // The material setup first; once accepted it runs the plain pocket command.
        ShowToolpathPosForm(kPocketCommand);
        return;
    }
    // Made without a parent; ShowForm either gives it to the host or deletes it.
    auto* form = new uiPocketMachineForm(POCKET_INLAY);
    ShowForm(form, 277, form->GetCaptionId(), form->GetHeaderBitmapId());
}
