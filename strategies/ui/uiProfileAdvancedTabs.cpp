/*
 * Creates the requested option pages, ties each to the tab of the same index and brings the
 * current tab's page forward. Pages, template ids and tabs are appended together in one loop, and
 * the lookups rely on the three staying in step. The page pointers are guarded: once the form has
 * destroyed a page its entry reads as null, and the forwarding calls skip it.
 */
#include "strategies/ui/uiProfileAdvancedTabs.h"

#include "strategies/ui/uiProfileCornersPage.h"
#include "strategies/ui/uiProfileLeadsPage.h"
#include "strategies/ui/uiProfileRampingPage.h"
#include "strategies/ui/uiProfileTabsPage.h"

#include <QGridLayout>

uiProfileAdvancedTabs::uiProfileAdvancedTabs(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    connect(this, &QTabBar::currentChanged, this, [this] { SelectPage(); });
}

uiProfileAdvancedTabs::~uiProfileAdvancedTabs() = default;

void uiProfileAdvancedTabs::AddPages(uiProfilePageOwner* owner, QWidget* form, QGridLayout* grid, int row, bool corners,
                                     bool tabs, bool leads, bool ramping)
{
    std::vector<uiProfilePage*> pages;
    if (tabs)
        pages.push_back(new uiProfileTabsPage(owner));
    if (corners)
        pages.push_back(new uiProfileCornersPage(owner));
    if (leads)
        pages.push_back(new uiProfileLeadsPage(owner));
    if (ramping)
        pages.push_back(new uiProfileRampingPage(owner));
    // The first addTab makes that tab current and would emit currentChanged while later pages are
    // still unbuilt. With the signal blocked, the selection runs once, through the explicit call
    // at the end.
    const QSignalBlocker blocker(this);
    for (uiProfilePage* page : pages) {
        m_pages.emplace_back(page);
        m_templates.push_back(page->GetPageTemplateId());
        page->Create(page->GetPageTemplateId(), form);
        page->hide();
        page->setAccessibleName(page->GetCaption());
        if (grid)
            grid->addWidget(page, row, 0, 1, grid->columnCount() > 0 ? grid->columnCount() : 1);
        addTab(page->GetCaption());
    }
    if (!m_pages.empty())
        setCurrentIndex(0);
    SelectPage();
}

uiProfilePage* uiProfileAdvancedTabs::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].data() : nullptr;
}

void uiProfileAdvancedTabs::SelectPage()
{
    const int current = currentIndex();
    // The others are hidden first, so two pages never take up the shared grid row together.
    for (int i = 0; i < GetPageCount(); ++i)
        if (uiProfilePage* page = GetPage(i); page && i != current)
            page->hide();
    uiProfilePage* page = GetPage(current);
    if (!page)
        return;
    page->show();
    page->ExchangeData(false);
    page->UpdateControls();
}

void uiProfileAdvancedTabs::ShowPage(const uiProfilePage* page)
{
    // Changing the index reaches SelectPage through currentChanged. A page already in front gives
    // no signal and is not refilled, and an unknown page changes nothing.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == page)
            setCurrentIndex(i);
}

void uiProfileAdvancedTabs::ExchangeData(bool saveAndValidate)
{
    for (const QPointer<uiProfilePage>& page : m_pages)
        if (page)
            page->ExchangeData(saveAndValidate);
}

bool uiProfileAdvancedTabs::UpdatePages()
{
    bool ok = true;
    // There is no early exit: a page that answers false must not keep the later ones from being
    // refreshed.
    for (const QPointer<uiProfilePage>& page : m_pages)
        if (page && !page->UpdateControls())
            ok = false;
    return ok;
}

void uiProfileAdvancedTabs::SetTaskPanelItem(fwTaskPanelGroupItem* item)
{
    for (const QPointer<uiProfilePage>& page : m_pages)
        if (page)
            page->SetTaskPanelItem(item);
}

uiProfilePage* uiProfileAdvancedTabs::FindPage(unsigned templateId) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_templates[i] == templateId)
            return m_pages[i].data();
    return nullptr;
}
