#include "app/ui/KorvaneAppToolbox.h"

#include "app/KorvaneProgramIdentity.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneFormHelp.h"
#include "app/ui/KorvaneToolbarResources.h"
#include "machining/mcToolpathMonitor.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "resources/kfxStringTable.h"
#include "strategies/ui/uiToolpathForm.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utPinnedButtons.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utMainFrameServices.h"
#include "util/utMessageSink.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

// A string of the table, empty when the table has none.
QString StringOrEmpty(int id)
{
    if (id <= 0)
        return QString();
    bool found = false;
    const QString text = kfxLoadString(unsigned(id), &found);
    return found ? text : QString();
}

} // namespace

KorvaneTaskPanel::KorvaneTaskPanel(QWidget* parent) : fwTaskPanel(parent)
{
    // The command goes into the main window's queue at the click, among the keys and menu choices in their order.
    SetClickQueue([](int id) {
        utMainFrameServices* frame = utGetMainFrameServices();
        return frame && frame->PostCommand(unsigned(id));
    });
}

KorvaneAppToolbox::KorvaneAppToolbox() : QWidget(nullptr) {}

KorvaneAppToolbox::~KorvaneAppToolbox()
{
    RemoveAll();
    delete m_panel;
    m_panel = nullptr;
}

bool KorvaneAppToolbox::Create(QWidget* parent)
{
    if (m_panel)
        return false;
    setParent(parent);
    hide();
    m_panel = new KorvaneTaskPanel(this);
    m_panel->setGeometry(0, 0, 200, 120);
    if (m_iconsOnly)
        m_panel->SetMargins(IconsOnlyMargins(), kIconsOnlyGroupSpacing);
    else
        m_panel->SetDefaultMargins();
    m_panel->show();
    return true;
}

void KorvaneAppToolbox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_panel) {
        m_panel->setGeometry(0, 0, event->size().width(), event->size().height());
        m_panel->update();
    }
}

fwTaskPanel* KorvaneAppToolbox::GetTaskPanel() const
{
    return m_panel;
}

bool KorvaneAppToolbox::IsEmpty() const
{
    return !m_panel || m_panel->GetGroupCount() == 0;
}

KorvaneAppToolboxGroup* KorvaneAppToolbox::FindGroup(int groupId) const
{
    for (const auto& record : m_groups)
        if (record->groupId == groupId)
            return record.get();
    return nullptr;
}

bool KorvaneAppToolbox::AddCommandGroup(int toolbarId, int groupId, const std::vector<int>* commandIds,
                                        const QSize* iconSize, int bitmapId)
{
    if (!m_panel)
        return false;
    const QSize size = iconSize ? *iconSize : QSize(16, 16);
    // 1. The record of the group, or a new one (kept apart until everything succeeded).
    KorvaneAppToolboxGroup* record = FindGroup(groupId);
    std::unique_ptr<KorvaneAppToolboxGroup> newRecord;
    if (!record) {
        newRecord = std::make_unique<KorvaneAppToolboxGroup>();
        newRecord->groupId = groupId;
        newRecord->toolbarId = toolbarId;
        record = newRecord.get();
    }
    // 2. The icons of this call.
    std::map<int, QPixmap> images;
    if (bitmapId != 0) {
        auto loaded = KorvaneToolbarResources::LoadIcons(toolbarId, bitmapId, size);
        if (!loaded)
            return false;
        images = std::move(*loaded);
    }
    // 4. A new record's group: captioned by its string, never collapsed.
    if (newRecord) {
        fwTaskPanelGroup* group = m_panel->AddGroup(groupId, StringOrEmpty(groupId));
        if (!group)
            return false;
        group->SetIconsOnly(m_iconsOnly);
        record->group = group;
    }
    fwTaskPanelGroup* group = record->group;
    // 5.
    group->SetIconSize(size);
    // 6. - 7. The items: the list's ids with an icon of this call, row breaks and -1; without a list every icon.
    std::vector<int> chosen;
    if (commandIds) {
        for (int id : *commandIds)
            if (id == 0 || id == -1 || images.count(id))
                chosen.push_back(id);
    } else {
        const auto commands = KorvaneToolbarResources::GetCommandList(toolbarId);
        if (commands) {
            for (int id : *commands)
                if (id != 0 && images.count(id))
                    chosen.push_back(id);
        } else {
            for (const auto& [id, picture] : images)
                chosen.push_back(id);
        }
    }
    // 8. The icons join the panel's images.
    for (const auto& [id, picture] : images)
        m_panel->SetImage(id, picture);
    // 3. and 9.
    record->imageManagers.push_back(std::move(images));
    for (int id : chosen) {
        record->commandIds.push_back(id);
        if (id == 0) {
            group->AddLinkItem(0, QString(), QString(), QPixmap());
            continue;
        }
        const fwCommandText text = fwSplitCommandString(StringOrEmpty(id));
        group->AddLinkItem(id, text.prompt, text.tooltip, m_panel->GetImage(id));
    }
    // 10.
    if (newRecord)
        m_groups.push_back(std::move(newRecord));
    return true;
}

bool KorvaneAppToolbox::SetCommandIcon(int bitmapId, int iconId)
{
    if (!m_panel)
        return false;
    // The program's own picture at the screen's scale, else whatever the installed picture source holds.
    QPixmap picture = KorvaneToolbarResources::LoadProgramPixmap(bitmapId);
    if (picture.isNull())
        picture = QPixmap::fromImage(utLoadBitmapResource(unsigned(bitmapId)));
    if (picture.isNull())
        return false;
    m_panel->SetImage(iconId, picture);
    return true;
}

bool KorvaneAppToolbox::SetCommandIconFromPack(int pictureId, int iconId)
{
    if (!m_panel)
        return false;
    const QImage image = LoadResourceLibraryBitmap(unsigned(pictureId), KorvaneToolbarResources::ScreenScale());
    if (image.isNull())
        return false;
    m_panel->SetImage(iconId, QPixmap::fromImage(image));
    return true;
}

fwTaskPanelGroup* KorvaneAppToolbox::ShowDialog(utTaskPanelDlg* form, int templateId, int captionId, int iconId)
{
    if (!m_panel || !form)
        return nullptr;
    // 1. - 2.
    const QString caption = StringOrEmpty(captionId);
    if (m_formGroup)
        RemoveDialog();
    // 3. - 4.
    fwTaskPanelGroup* group = m_panel->AddGroup(templateId, QString());
    if (!group)
        return nullptr;
    group->SetSpecial(true);
    // 5. Every form of a tool box takes the form keys (the toolpath forms have them already).
    if (form->GetAccelerators().empty())
        uiAddFormAccelerators(*form);
    if (!form->Create(unsigned(templateId), group)) {
        m_panel->RemoveGroup(group);
        return nullptr;
    }
    // 6.
    group->SetIcon(m_panel->GetImage(iconId));
    KorvaneFormHelp::AddHelpButton(m_panel, group, templateId);
    // 7. The form at its own height and the group's width.
    const int height = form->height() > 0 ? form->height() : form->sizeHint().height();
    fwTaskPanelItem* item = group->AddControlItem(form, std::max(1, height));
    // 8.
    form->SetTaskPanelItem(item);
    // 9.
    if (!caption.isEmpty())
        group->SetCaption(caption);
    m_panel->Reposition();
    // A form taller than the tool box keeps its button row in view.
    utPinnedButtons::Pin(form, m_panel);
    // 10.
    m_form = form;
    m_formGroup = group;
    return group;
}

bool KorvaneAppToolbox::RemoveDialog()
{
    // 1.
    if (!m_formGroup)
        return true;
    // 2.
    if (IsWorking())
        utPlainMessageBox(QStringLiteral("Error: Removing dialog box while app is working !"));
    utTaskPanelDlg* form = m_form;
    fwTaskPanelGroup* group = m_formGroup;
    m_form = nullptr;
    m_formGroup = nullptr;
    // 3.
    if (!m_panel || !m_panel->HasGroup(group))
        return false;
    // 4. The form leaves its group before the group goes; it is deleted once its own handlers have returned.
    // Until then its controls are gone, so it no longer follows the toolpath list (a tab rebuilt at once tells the
    // list's monitors).
    if (form) {
        if (auto* monitor = dynamic_cast<mcToolpathMonitor*>(form))
            monitor->Detach();
        form->SetTaskPanelItem(nullptr);
        form->hide();
        form->setParent(nullptr);
    }
    m_panel->RemoveGroup(group);
    utTaskPanelDlg::DeleteForm(form);
    return true;
}

void KorvaneAppToolbox::RemoveAll()
{
    RemoveDialog();
    if (m_panel)
        m_panel->RemoveAllGroups();
    m_groups.clear();
    if (m_panel)
        m_panel->Reposition();
}

void KorvaneAppToolbox::SetTheme(int theme)
{
    if (!m_panel || theme < 0 || theme > 6)
        return;
    auto painter = std::make_unique<fwTaskPanelPainter>();
    painter->SetTheme(theme);
    m_panel->SetPainter(std::move(painter));
    m_theme = theme;
}

void KorvaneAppToolbox::SetCustomTheme(std::unique_ptr<fwTaskPanelPainter> painter)
{
    if (!m_panel || !painter)
        return;
    m_panel->SetPainter(std::move(painter));
    m_theme = kCustomTheme;
}

void KorvaneAppToolbox::SetShowLabels(bool show)
{
    if (!m_panel || m_panel->GetGroupCount() == 0)
        return;
    if (show)
        m_panel->SetDefaultMargins();
    else
        m_panel->SetMargins(IconsOnlyMargins(), kIconsOnlyGroupSpacing);
    for (int i = 0; i < m_panel->GetGroupCount(); ++i)
        m_panel->GetGroup(i)->SetIconsOnly(!show);
}

bool KorvaneAppToolbox::AreLabelsShown() const
{
    if (!m_panel || m_panel->GetGroupCount() == 0)
        return false;
    return !m_panel->GetGroup(0)->IsIconsOnly();
}
