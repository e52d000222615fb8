#pragma once
// The page row of the profile form: a tab bar whose page tabs name the option pages (in the order holding tabs,
// corners, leads, ramping; each page only where the form's mode has it). The pages are windows of the form itself,
// placed below the bar, one shown at a time; a page brought forward is filled from the data and its rules applied.
// The bar forwards the form's data exchange, control refresh and host item to every page.

#include <QPointer>
#include <QTabBar>

#include <vector>

class QGridLayout;
class fwTaskPanelGroupItem;
class uiProfilePage;
class uiProfilePageOwner;

class uiProfileAdvancedTabs : public QTabBar
{
    Q_OBJECT
public:
    explicit uiProfileAdvancedTabs(QWidget* parent = nullptr);
    ~uiProfileAdvancedTabs() override;

    // Adds a page tab per requested page (tabs, corners, leads, ramping in that order), each page built for the
    // owner and created from its template as a window of `form`, put into the form's grid at `row`, then shows
    // the first page. The form owns the page windows (they go with it).
    void AddPages(uiProfilePageOwner* owner, QWidget* form, QGridLayout* grid, int row, bool corners, bool tabs,
                  bool leads, bool ramping);
    // The page of the current tab shown (the others hidden), filled from the data and its rules applied.
    void SelectPage();
    // Brings the page's tab forward.
    void ShowPage(const uiProfilePage* page);
    // The data exchange of every page (false: data into the controls).
    void ExchangeData(bool saveAndValidate);
    // The rules of every page; false when any page gives false.
    bool UpdatePages();
    // Hands the form's host item to every page.
    void SetTaskPanelItem(fwTaskPanelGroupItem* item);

    int GetPageCount() const { return int(m_pages.size()); }
    uiProfilePage* GetPage(int index) const;
    unsigned GetPageTemplate(int index) const { return m_templates[size_t(index)]; }
    // The page of that template, or null.
    uiProfilePage* FindPage(unsigned templateId) const;

private:
    std::vector<QPointer<uiProfilePage>> m_pages;
    std::vector<unsigned> m_templates;
};
