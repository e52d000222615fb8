#pragma once
// The help button of the program's modal dialogs: "Ajuda" in the dialog's own row of buttons, opening the user
// guide's page of the dialog (by its template number). The guide's pages are the application's: until it installs
// them (and in tools and tests that install none) no dialog has a page, and no button is added.

class QBoxLayout;
class QDialogButtonBox;
class QPushButton;
class QWidget;

class utDialogHelpPages
{
public:
    virtual ~utDialogHelpPages();
    // The guide has a page for the dialog of template `templateId`.
    virtual bool HasPage(int templateId) const = 0;
    // Opens that page (over `parent`); false when it could not be shown.
    virtual bool ShowPage(int templateId, QWidget* parent) const = 0;
};

// The installed pages, or null. The caller keeps ownership; installing null removes them.
void utSetDialogHelpPages(const utDialogHelpPages* pages);
const utDialogHelpPages* utGetDialogHelpPages();

namespace utDialogHelp {

// The button's text and accessible name, and its tooltip.
inline constexpr const char* kButtonName = "Ajuda";
inline constexpr const char* kButtonTip = "Abre a página desta janela no guia do utilizador";

// The button of `dialog` (its parent) for template `templateId`; null when the guide has no page for it.
QPushButton* MakeButton(QWidget* dialog, int templateId);
// The button put last in a row of buttons (before a stretch that ends the row), as a button box puts it where
// the desktop has no other rule; or null as above.
QPushButton* AddButton(QBoxLayout* row, QWidget* dialog, int templateId);
// The button in a button box's help role (placed by the desktop's rule for dialogs), or null as above.
QPushButton* AddButton(QDialogButtonBox* buttons, int templateId);

} // namespace utDialogHelp
