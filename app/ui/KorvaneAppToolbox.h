#pragma once
// The tool box of a docking pane: a window that fills the pane and carries one task panel. It shows captioned
// groups of command icons (a click posts the command to the main window, so the tool box is a second menu) and at
// most one task-panel form in a group of its own, below the command groups or alone.

#include "platform/widgets/fwTaskPanel.h"

#include <QSize>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class KorvaneTaskPanel;
class utTaskPanelDlg;

// A command group of a tool box: the panel's group, its id (also its caption's string), the toolbar of its first
// call, the command ids of its items in order (0 marks a row break) and the icons of each call that added some.
struct KorvaneAppToolboxGroup
{
    fwTaskPanelGroup* group = nullptr;
    int groupId = 0;
    int toolbarId = 0;
    std::vector<int> commandIds;
    std::vector<std::map<int, QPixmap>> imageManagers;
};

// The task panel of a tool box: a click on an item posts the item's id to the main window once the click returns.
class KorvaneTaskPanel : public fwTaskPanel
{
    Q_OBJECT
public:
    explicit KorvaneTaskPanel(QWidget* parent = nullptr);
};

class KorvaneAppToolbox : public QWidget
{
    Q_OBJECT
public:
    // The theme number after SetCustomTheme.
    static constexpr int kCustomTheme = 7;
    // The margins of icons-only tool boxes (left, top, right, bottom) and between their groups.
    static QMargins IconsOnlyMargins() { return QMargins(4, 10, 4, 10); }
    static constexpr int kIconsOnlyGroupSpacing = 10;

    // Empty, without a window: Create makes it.
    KorvaneAppToolbox();
    ~KorvaneAppToolbox() override;

    // Creates the window as a hidden child of `parent` (the docking pane shows it) and its task panel; false when
    // it exists already.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_panel != nullptr; }

    // Command groups show their icons only (set by the main frame for the drawing and toolpath tool boxes).
    void SetIconsOnly(bool iconsOnly) { m_iconsOnly = iconsOnly; }
    bool IsIconsOnly() const { return m_iconsOnly; }

    // Creates or extends command group `groupId` with the icons of toolbar `toolbarId`. `commandIds` (null: every
    // command with an icon) chooses and orders the items: an id without an icon of this call is left out, 0 (a row
    // break) and -1 are kept. `iconSize` null means 16 x 16. `bitmapId` 0 loads no icons, -1 the toolbar's own
    // bitmap, else that bitmap. False, with the tool box as it was, when the icons or the group cannot be made.
    bool AddCommandGroup(int toolbarId, int groupId, const std::vector<int>* commandIds, const QSize* iconSize,
                         int bitmapId);
    // Registers a bitmap of the program (or of the resource pack) as the panel's image of `iconId`; false when the
    // bitmap is missing.
    bool SetCommandIcon(int bitmapId, int iconId);
    bool SetCommandIconFromPack(int pictureId, int iconId);

    // Shows `form` in a group of its own with id `templateId`, the caption of string `captionId` (none for 0) and
    // the image of `iconId`; a shown form is removed first. The group, or null (the form uncreated) when it cannot
    // be added.
    fwTaskPanelGroup* ShowDialog(utTaskPanelDlg* form, int templateId, int captionId, int iconId);
    // Removes the shown form: detached and hidden at once, deleted once control is back in the event loop (never
    // inside one of its own handlers). True when there was none or it was removed; false when its group had left
    // the panel already.
    bool RemoveDialog();
    // Removes the form, every group and every record, and lays the panel out again.
    void RemoveAll();

    fwTaskPanel* GetTaskPanel() const;
    bool HasDialog() const { return m_form != nullptr; }
    utTaskPanelDlg* GetDialog() const { return m_form; }
    fwTaskPanelGroup* GetDialogGroup() const { return m_formGroup; }
    bool IsEmpty() const;
    KorvaneAppToolboxGroup* FindGroup(int groupId) const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }

    // The panel themes 0 to 6, or one of the program's painters (the panel owns it afterwards).
    void SetTheme(int theme);
    void SetCustomTheme(std::unique_ptr<fwTaskPanelPainter> painter);
    int GetTheme() const { return m_theme; }

    // With labels: the painter's margins and every group's items with their text; without: the icons-only
    // margins and layout. Nothing without groups.
    void SetShowLabels(bool show);
    bool AreLabelsShown() const;

    // The animation flag of the panel (kept for the command that toggles it; groups never collapse).
    void SetAnimation(bool on) { m_animation = on; }
    bool GetAnimation() const { return m_animation; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KorvaneTaskPanel* m_panel = nullptr;
    std::vector<std::unique_ptr<KorvaneAppToolboxGroup>> m_groups;
    utTaskPanelDlg* m_form = nullptr;
    fwTaskPanelGroup* m_formGroup = nullptr;
    bool m_iconsOnly = false;
    bool m_animation = true;
    int m_theme = 1;
};
