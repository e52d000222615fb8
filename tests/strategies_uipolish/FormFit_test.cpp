// The tool box forms laid out at the tool box's width (the floating toolpath manager at its least width) (run once as
// they are and once at 150% scale): every text of a label, check box or radio button shows whole (a label fits or wraps
// into rows that have the height its lines need), every control lies inside the form, and every edit and combo box that
// is shown has an accessible name; every picture a form shows, whatever is chosen in it, has its drawing and lies over
// no control. With KFX_FORM_PICTURES set, a picture of each form is written to that folder.

#include "forms/ui/JoinForm.h"
#include "forms/ui/uiFilletForm.h"
#include "forms/ui/uiMeasureForm.h"
#include "forms/ui/uiPolylineForm.h"
#include "forms/ui/uiShapeForms.h"
#include "forms/ui/uiTrimForm.h"
#include "strategies/ui/CSimulationForm.h"
#include "strategies/ui/SheetForm.h"
#include "strategies/ui/ToolpathListDialog.h"
#include "strategies/ui/ToolpathListManagementDialog.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "strategies/ui/ToolpathSaveForm.h"
#include "strategies/ui/ToolpathSummaryForm.h"
#include "strategies/ui/uiBevelCarveForm.h"
#include "strategies/ui/uiDrillForm.h"
#include "strategies/ui/uiFlutingForm.h"
#include "strategies/ui/uiInlayForm.h"
#include "strategies/ui/uiKerfixForm.h"
#include "strategies/ui/uiPocketMachineForm.h"
#include "strategies/ui/uiProfileMachineForm.h"
#include "strategies/ui/uiQuickEngraveDialog.h"
#include "strategies/ui/uiTabForm.h"
#include "strategies/ui/uiTextureForm.h"
#include "tests/forms/fmViewFixture.h"
#include "tests/strategies_save/SaveFormTestSupport.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utTaskPanelDlgImage.h"
#include "view2d/vcTransformFormWidgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The width a form gets in the toolpath and drawing tabs at their default width (the tab less its margins).
constexpr int kToolboxFormWidth = 224;

// Shown in the form: neither the widget nor any parent up to the form was hidden.
bool ShownIn(const QWidget* w, const QWidget* form)
{
    for (; w && w != form; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

QRect InForm(const QWidget* w, const QWidget* form)
{
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

QString Describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 \"%2\" %3x%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->width())
        .arg(w->height());
}

// What a user would trip over in the form as it is laid out.
QStringList Faults(QWidget* form)
{
    QStringList faults;
    const QRect whole = form->rect();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!ShownIn(w, form) || w->parentWidget() != form)
            continue;
        if (!whole.contains(InForm(w, form)))
            faults << QStringLiteral("outside the form: ") + Describe(w, w->objectName());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const bool fits = label->wordWrap() ? label->minimumSizeHint().width() <= label->width() &&
                                                      label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (!fits)
                faults << QStringLiteral("clipped: ") + Describe(label, label->text());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->sizeHint().width() > button->width() || button->sizeHint().height() > button->height())
                faults << QStringLiteral("clipped: ") + Describe(button, button->text());
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("without an accessible name: ") +
                              Describe(w, QString::number(utTaskPanelDlg::GetControlId(w)));
        }
    }
    return faults;
}

// The Tab key goes through the form's controls as they are read: row by row from the top, left to right within a
// row (the focus chain's order among the controls that take focus with Tab).
QStringList TabOrderFaults(QWidget* form)
{
    QStringList faults;
    QList<QWidget*> chain;
    for (QWidget* w = form->nextInFocusChain(); w && w != form && !chain.contains(w); w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && ShownIn(w, form) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    if (chain.size() < 2)
        faults << QStringLiteral("no controls to Tab through");
    for (int i = 1; i < chain.size(); ++i) {
        const QRect a = InForm(chain[i - 1], form);
        const QRect b = InForm(chain[i], form);
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        if (sameRow ? b.left() < a.left() : b.top() < a.top())
            faults << QStringLiteral("Tab goes back from %1 to %2")
                          .arg(Describe(chain[i - 1], QString::number(utTaskPanelDlg::GetControlId(chain[i - 1]))),
                               Describe(chain[i], QString::number(utTaskPanelDlg::GetControlId(chain[i]))));
    }
    return faults;
}

struct FormCase
{
    const char* name;
    std::function<utTaskPanelDlg*(vcViewDocument*)> make;
    unsigned templateId;
    int width = kToolboxFormWidth; // a floating window: its least width
};

const FormCase kForms[] = {
    {"carving", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiKerfixForm(0); }, uiKerfixForm::kTemplate},
    {"quick engrave", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiQuickEngraveDialog(); },
     uiQuickEngraveDialog::IDD},
    {"texture", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiTextureForm(); }, 274},
    {"save", [](vcViewDocument*) -> utTaskPanelDlg* { return new ToolpathSaveForm(); }, ToolpathSaveForm::IDD},
    {"summary", [](vcViewDocument*) -> utTaskPanelDlg* { return new ToolpathSummaryForm(); }, ToolpathSummaryForm::IDD},
    {"simulation", [](vcViewDocument*) -> utTaskPanelDlg* { return new CSimulationForm(); },
     CSimulationForm::kTemplateId},
    {"toolpath list",
     [](vcViewDocument*) -> utTaskPanelDlg* { return new CToolpathListDialog(&mcGetToolpathManager()); },
     CToolpathListDialog::kTemplateId},
    {"toolpath manager",
     [](vcViewDocument*) -> utTaskPanelDlg* {
         return new uiToolpathManagementDialog(&mcGetToolpathManager(), RGB(255, 255, 255));
     },
     uiToolpathManagementDialog::kTemplateId, uiToolpathManagementDialog::kMinimumWidth},
    {"rectangle", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new RectangleEllipseForm(doc, true); }, 234},
    {"ellipse", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new RectangleEllipseForm(doc, false); }, 425},
    {"circle", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiCircleForm(doc); }, 236},
    {"polygon", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiPolygonForm(doc); }, 0},
    {"star", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiStarForm(doc); }, 0},
    {"polyline", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiPolylineForm(doc); }, 457},
    {"fillet", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiFilletForm(doc); }, 480},
    {"measure", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiMeasureForm(doc); }, 348},
    {"trim", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new uiTrimForm(doc); }, 607},
    {"move", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new MoveForm(doc); }, 230},
    {"scale", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new SizeForm(doc); }, 229},
    {"rotate", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new RotateForm(doc); }, 232},
    {"mirror", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new MirrorForm(doc); }, 233},
    {"profile", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiProfileMachineForm(nullptr, PROFILE_NORMAL); },
     0},
    {"pocket", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiPocketMachineForm(POCKET_NORMAL); }, 277},
    {"drilling", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiDrillForm(); }, 278},
    {"fluting", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiFlutingForm(); }, 565},
    {"prism", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiBevelCarveForm(); }, 564},
    {"inlay", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiInlayForm(); }, uiInlayForm::kTemplate},
    {"tabs", [](vcViewDocument*) -> utTaskPanelDlg* { return new uiTabForm(nullptr); }, uiTabForm::kTemplate},
    {"join", [](vcViewDocument* doc) -> utTaskPanelDlg* { return new JoinForm(doc); }, 249},
    {"material setup", [](vcViewDocument*) -> utTaskPanelDlg* { return new ToolpathPosForm(); },
     ToolpathPosForm::kTemplateId},
    {"job setup",
     [](vcViewDocument*) -> utTaskPanelDlg* {
         static mcMaterialBlock block; // the job's block the form writes into, outliving every form made here
         return new SheetForm(&block, true, 0, true, true, false, true, false);
     },
     SheetForm::kTemplateId},
};

class FormFit : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        SetTestJob(true, 300, 200, 20);
        mcGetToolpathManager().DeleteAllToolpaths();
        AddTestToolpath(MakeTestToolpath(QStringLiteral("Entalhe com um nome comprido"), {{MT_FEED, 100, 0, 20}}));
        group.resize(kToolboxFormWidth, 2000);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mcGetToolpathManager().DeleteAllToolpaths();
        fmViewFixture::TearDown();
    }

    // The form of the case made and shown in the group at the case's width; null when it could not be made.
    utTaskPanelDlg* ShowForm(const FormCase& c)
    {
        utTaskPanelDlg* form = c.make(&doc);
        unsigned templateId = c.templateId;
        if (auto* profile = dynamic_cast<uiProfileMachineForm*>(form))
            templateId = unsigned(profile->GetDialogId());
        if (!form->Create(templateId, &group)) {
            delete form;
            return nullptr;
        }
        group.show();
        // The group gives its form the group's width and keeps the height the form had when it was added.
        form->resize(c.width, form->height());
        return form;
    }
    void CloseForm(utTaskPanelDlg* form)
    {
        group.hide();
        utTaskPanelDlg::DeleteForm(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SaveTestDocument saveDoc;
    SaveTestHost host{&saveDoc};
    QWidget group; // stands for the tool box group a form is shown in
};

TEST_F(FormFit, EveryFormShowsItsTextsWholeAndNamesItsFieldsAtTheToolboxWidth)
{
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        utTaskPanelDlg* form = ShowForm(c);
        ASSERT_NE(form, nullptr);
        // A tool box form keeps the height it was added with: its rows must have the room they ask for then (a
        // floating window is sized by the user).
        if (QLayout* layout = c.width == kToolboxFormWidth ? form->layout() : nullptr) {
            layout->activate();
            if (layout->hasHeightForWidth())
                EXPECT_GE(form->height(), layout->totalHeightForWidth(c.width));
            else
                EXPECT_GE(form->height(), layout->totalMinimumSize().height());
        }
        EXPECT_EQ(Faults(form).join(u'\n').toStdString(), "");
        EXPECT_EQ(TabOrderFaults(form).join(u'\n').toStdString(), "");
        const QString pictures = qEnvironmentVariable("KFX_FORM_PICTURES");
        if (!pictures.isEmpty() && QDir().mkpath(pictures))
            form->grab().save(QDir(pictures).filePath(QString::fromLatin1(c.name).replace(u' ', u'-') + ".png"));
        CloseForm(form);
    }
}

// The form's pictures that show now and what is wrong with them: a picture without a drawing, or one lying over
// a control that shows (a text, a choice, a field or a button).
QStringList PictureFaults(utTaskPanelDlg* form, int* shown)
{
    QStringList faults;
    for (QLabel* place : form->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = utTaskPanelDlg::GetControlId(place);
        const utTaskPanelDlgImage* image = id > 0 ? form->FindImage(unsigned(id)) : nullptr;
        if (!image || !image->IsVisible())
            continue;
        ++*shown;
        if (image->Images().IsEmpty())
            faults << QStringLiteral("picture %1 has no drawing").arg(id);
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            const bool control = (label && !label->text().isEmpty()) || button || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QComboBox*>(w);
            if (!control || !ShownIn(w, form))
                continue;
            // A text, a check box or a radio button covers what it draws of its row, not the whole row.
            QRect covered = InForm(w, form);
            if (label || (button && button->isCheckable())) {
                const Qt::Alignment align = label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
                covered =
                    QStyle::alignedRect(w->layoutDirection(), align, w->sizeHint().boundedTo(covered.size()), covered);
            }
            if (image->GetRect().intersects(covered))
                faults << QStringLiteral("picture %1 lies over ").arg(id) + Describe(w, w->property("text").toString());
        }
    }
    return faults;
}

TEST_F(FormFit, EveryPictureAFormShowsIsDrawnAndLiesOverNoControlWhateverIsChosen)
{
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        utTaskPanelDlg* form = ShowForm(c);
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        int shown = 0;
        EXPECT_EQ(PictureFaults(form, &shown).join(u'\n').toStdString(), "");
        // Every choice the form offers, and with it the pictures it shows (the flat bottom, the fill kinds, the
        // clearing and its direction).
        for (QAbstractButton* choice : form->findChildren<QAbstractButton*>()) {
            if (!ShownIn(choice, form) || !choice->isEnabled() || !choice->isCheckable())
                continue;
            choice->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(PictureFaults(form, &shown).join(u'\n').toStdString(), "") << choice->text().toStdString();
        }
        const std::string name = c.name;
        if (name == "carving" || name == "quick engrave" || name == "pocket" || name == "inlay" || name == "profile") {
            EXPECT_GT(shown, 0) << "the form shows its pictures";
        }
        CloseForm(form);
    }
}

TEST(FormFitHelper, BreaksAChoiceWiderThanItsCellAndKeepsItsWholeText)
{
    QWidget group; // a form in the tool box is a child: no least size of its own
    QWidget& form = *new QWidget(&group);
    auto* grid = new QGridLayout(&form);
    auto* check = new QCheckBox(QStringLiteral("Usar Ferramenta de Limpeza de Área"), &form);
    grid->addWidget(check, 0, 0, 1, 2);
    auto* label = new QLabel(QStringLiteral("Ângulo de varrimento"), &form);
    auto* edit = new QLineEdit(&form);
    label->setBuddy(edit); // names the edit
    grid->addWidget(label, 1, 0);
    grid->addWidget(edit, 1, 1);
    const int width = check->sizeHint().width() * 2 / 3;
    utFitFormToWidth(&form, width);
    EXPECT_EQ(form.width(), width);
    EXPECT_TRUE(check->text().contains(u'\n'));
    EXPECT_EQ(QString(check->text()).replace(u'\n', u' '), QStringLiteral("Usar Ferramenta de Limpeza de Área"));
    EXPECT_EQ(utWholeButtonText(check), QStringLiteral("Usar Ferramenta de Limpeza de Área"));
    EXPECT_EQ(check->accessibleName(), QStringLiteral("Usar Ferramenta de Limpeza de Área"));
    EXPECT_LE(check->sizeHint().width(), check->width());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(Faults(&form).join(u'\n').toStdString(), "");
    group.show();
    EXPECT_TRUE(TabOrderFaults(&form).isEmpty());
    // The form made wider shows the text on one line again, narrower again breaks it.
    form.resize(check->sizeHint().width() * 3, form.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(check->text(), QStringLiteral("Usar Ferramenta de Limpeza de Área"));
    form.resize(width, form.height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(check->text().contains(u'\n'));
    EXPECT_LE(check->sizeHint().width(), check->width());
    // An edit made before the check box above it is reached first with Tab: the check finds that.
    QWidget backwards;
    auto* backwardsGrid = new QGridLayout(&backwards);
    auto* lower = new QLineEdit(&backwards);
    auto* upper = new QCheckBox(QStringLiteral("Ataque Rampeado"), &backwards);
    backwardsGrid->addWidget(upper, 0, 0);
    backwardsGrid->addWidget(lower, 1, 0);
    backwards.show();
    EXPECT_EQ(TabOrderFaults(&backwards).size(), 1);
    // A text written later is the whole text again; the next fit breaks it anew.
    check->setText(QStringLiteral("Ataque Rampeado"));
    EXPECT_EQ(utWholeButtonText(check), QStringLiteral("Ataque Rampeado"));
    // Wide enough, nothing is broken.
    QWidget wide;
    auto* wideGrid = new QGridLayout(&wide);
    auto* roomy = new QCheckBox(QStringLiteral("Usar Ferramenta de Limpeza de Área"), &wide);
    wideGrid->addWidget(roomy, 0, 0);
    utFitFormToWidth(&wide, roomy->sizeHint().width() * 2);
    EXPECT_EQ(roomy->text(), QStringLiteral("Usar Ferramenta de Limpeza de Área"));
}

} // namespace
