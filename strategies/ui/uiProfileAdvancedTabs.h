#pragma once
// The page row of the profile form: a tab widget whose page tabs are the option pages (in the order holding tabs,
// corners, leads, ramping; each page only where the form's mode has it), named by their captions. It shows one
// page at a time, refreshes a page when it is brought forward, and forwards the form's data exchange, control
// refresh and host item to every page. The pages are its children: they go with it.

#include <QTabWidget>

#include <vector>

class fwTaskPanelGroupItem;
class uiProfilePage;
class uiProfilePageOwner;

class uiProfileAdvancedTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit uiProfileAdvancedTabs(QWidget* parent = nullptr);
    ~uiProfileAdvancedTabs() override;

    // Adds a page tab per requested page (tabs, corners, leads, ramping in that order), each page built for the
    // owner and created from its template, then shows the first page.
    void AddPages(uiProfilePageOwner* owner, bool corners, bool tabs, bool leads, bool ramping);
    // The page brought forward: its controls filled from the data and its rules applied.
    void SelectPage();
    // The data exchange of every page (false: data into the controls).
    void ExchangeData(bool saveAndValidate);
    // The rules of every page; false when any page gives false.
    bool UpdatePages();
    // Hands the form's host item to every page.
    void SetTaskPanelItem(fwTaskPanelGroupItem* item);

    int GetPageCount() const { return int(m_pages.size()); }
    uiProfilePage* GetPage(int index) const { return m_pages[size_t(index)]; }
    unsigned GetPageTemplate(int index) const { return m_templates[size_t(index)]; }
    // The page of that template, or null.
    uiProfilePage* FindPage(unsigned templateId) const;

private:
    std::vector<uiProfilePage*> m_pages;
    std::vector<unsigned> m_templates;
};
