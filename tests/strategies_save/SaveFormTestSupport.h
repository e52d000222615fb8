#pragma once
// What the form tests share beside the toolpaths and the job of SaveTestSupport.h: the check of a form's command
// registration.

#include "tests/strategies_save/SaveTestSupport.h"

#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utTaskPanelDlg.h"

#include <gtest/gtest.h>

// The command's registered factory makes a Form shown with the ids and the full-panel flag.
template <class Form>
void ExpectRegisteredForm(unsigned command, int templateId, int captionId, int iconId, bool fullPanel)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(command);
    ASSERT_NE(factory, nullptr) << command;
    const uiToolpathFormShow shown = (*factory)();
    std::unique_ptr<utTaskPanelDlg> form(shown.form);
    EXPECT_NE(dynamic_cast<Form*>(form.get()), nullptr) << command;
    EXPECT_EQ(shown.templateId, templateId);
    EXPECT_EQ(shown.captionId, captionId);
    EXPECT_EQ(shown.iconId, iconId);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->IsFullPanel(), fullPanel);
}
