#pragma once
// The user guide's page of each form a tool box shows, and the help button at the right end of the form's header
// that opens it (in the desktop's browser or the program's own guide window, as Help > Contents does).

#include "util/ui/utDialogHelp.h"

#include <QString>
#include <QToolButton>

class fwTaskPanel;
class fwTaskPanelGroup;

namespace KorvaneFormHelp {

// The accessible name (the modal dialogs' help buttons have it too) and tooltip of the button.
inline constexpr const char* kButtonName = utDialogHelp::kButtonName;
inline constexpr const char* kButtonTip = "Abre a página deste formulário no guia do utilizador";

// The guide's page (relative to the installation's "Help" folder) of the form shown with dialog template
// `templateId`; empty when the guide has none.
QString PageOf(int templateId);

// Every template that has a page, in ascending order (for the guide's checks).
QList<int> TemplatesWithPages();

// Opens the page of `templateId` from the installation's guide; false when it has no page or the page is
// missing.
bool ShowPageOf(int templateId, QWidget* parent = nullptr);

// The guide's pages as the modal dialogs' help buttons open them (installed by the application at start-up).
const utDialogHelpPages& DialogHelpPages();

// Adds the help button to the header of `group` (a form's group of `panel`) when the guide has a page for
// `templateId`; the button, or null.
QToolButton* AddHelpButton(fwTaskPanel* panel, fwTaskPanelGroup* group, int templateId);

} // namespace KorvaneFormHelp

// The button itself: a small round "?" that keeps to the right end of its group's header as the group resizes.
class KorvaneFormHelpButton : public QToolButton
{
    Q_OBJECT
public:
    KorvaneFormHelpButton(fwTaskPanel* panel, fwTaskPanelGroup* group, int templateId);
    int GetTemplateId() const { return m_templateId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    fwTaskPanel* m_panel;
    fwTaskPanelGroup* m_group;
    int m_templateId;
};
