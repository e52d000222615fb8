#include "strategies/ui/uiProfileAdvancedTabs.h"

#include "strategies/ui/uiProfileCornersPage.h"
#include "strategies/ui/uiProfileLeadsPage.h"
#include "strategies/ui/uiProfileRampingPage.h"
#include "strategies/ui/uiProfileTabsPage.h"

uiProfileAdvancedTabs::uiProfileAdvancedTabs(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this] { SelectPage(); });
}

uiProfileAdvancedTabs::~uiProfileAdvancedTabs()
{
    // The pages are the page row's children and go with it (taken out of a window first, a page would stand alone
    // as a window of its own for a moment, which the accessibility bridge may still be told about after it is
    // gone). Taking them out changes the current tab: no page is brought forward any more.
    blockSignals(true);
    m_pages.clear();
    m_templates.clear();
}

void uiProfileAdvancedTabs::AddPages(uiProfilePageOwner* owner, bool corners, bool tabs, bool leads, bool ramping)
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
    const QSignalBlocker blocker(this);
    for (uiProfilePage* page : pages) {
        m_pages.push_back(page);
        m_templates.push_back(page->GetPageTemplateId());
        page->Create(page->GetPageTemplateId(), this);
        page->setAccessibleName(page->GetCaption());
        addTab(page, page->GetCaption());
    }
    if (!m_pages.empty())
        setCurrentIndex(0);
    SelectPage();
}

void uiProfileAdvancedTabs::SelectPage()
{
    const int index = currentIndex();
    if (index < 0 || index >= GetPageCount())
        return;
    uiProfilePage* page = m_pages[size_t(index)];
    page->ExchangeData(false);
    page->UpdateControls();
}

void uiProfileAdvancedTabs::ExchangeData(bool saveAndValidate)
{
    for (uiProfilePage* page : m_pages)
        page->ExchangeData(saveAndValidate);
}

bool uiProfileAdvancedTabs::UpdatePages()
{
    bool ok = true;
    for (uiProfilePage* page : m_pages)
        if (!page->UpdateControls())
            ok = false;
    return ok;
}

void uiProfileAdvancedTabs::SetTaskPanelItem(fwTaskPanelGroupItem* item)
{
    for (uiProfilePage* page : m_pages)
        page->SetTaskPanelItem(item);
}

uiProfilePage* uiProfileAdvancedTabs::FindPage(unsigned templateId) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_templates[i] == templateId)
            return m_pages[i];
    return nullptr;
}
