#include "util/ui/utTaskPanelDlg.h"

#include "platform/widgets/fwTaskPanelGroupItem.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utControlId.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utQColor.h"
#include "util/ui/utVirtualKey.h"
#include "util/utMainFrameServices.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sees every key press of the program before the focused control does, and gives the forms around that control
// (the innermost first) the chance to take it as a shortcut.
class AcceleratorFilter : public QObject
{
protected:
    // An application-wide filter also sees the web engine's own objects (the web views of script dialogs), whose
    // hidden classes the sanitizer's type check cannot identify: the check is off here only.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        if (!watched || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            auto* form = qobject_cast<utTaskPanelDlg*>(w);
            if (!form)
                continue;
            if (type == QEvent::ShortcutOverride) {
                // Claim the key, so that neither the focused control nor a global shortcut takes it; the key press
                // that follows is posted.
                if (form->MatchesAccelerator(key)) {
                    key->accept();
                    return true;
                }
            } else if (form->PreTranslateMessage(key)) {
                key->accept();
                return true;
            }
        }
        return false;
    }
};

void EnsureAcceleratorFilter()
{
    static QPointer<AcceleratorFilter> filter;
    if (filter || !qApp)
        return;
    filter = new AcceleratorFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

// The help button of a form shown as a modal dialog: in the OK button's row, in the first free cell to the right
// of OK (a new column when there is none), as the dialogs with rows of their own put it; without OK in the form's
// grid, in a row of its own below the form.
void AddModalHelpButton(utTaskPanelDlg* form, QBoxLayout* host, unsigned templateId)
{
    QPushButton* help = utDialogHelp::MakeButton(form, int(templateId));
    if (!help)
        return;
    auto* grid = qobject_cast<QGridLayout*>(form->layout());
    QWidget* ok = utFindControl(form, 1);
    const int index = grid && ok ? grid->indexOf(ok) : -1;
    if (index >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        int free = column + columns;
        while (free < grid->columnCount() && grid->itemAtPosition(row, free))
            ++free;
        grid->addWidget(help, row, free);
        return;
    }
    auto* below = new QHBoxLayout;
    below->setContentsMargins(9, 0, 9, 9);
    below->addStretch();
    below->addWidget(help);
    host->addLayout(below);
}
} // namespace

// The modal frame of an ordinary dialog: its own closing goes to the form's Esc handling.
class utTaskPanelHostDialog : public QDialog
{
public:
    utTaskPanelHostDialog(utTaskPanelDlg* form, QWidget* parent) : QDialog(parent), m_form(form) {}
    void reject() override
    {
        if (m_form)
            m_form->OnCancel();
    }

private:
    QPointer<utTaskPanelDlg> m_form;
};

utTaskPanelDlg::utTaskPanelDlg(QWidget* parent, unsigned templateId)
    : QWidget(nullptr), m_taskPanelLook(templateId == 0), m_templateId(templateId), m_parentWindow(parent)
{
    Init();
}

utTaskPanelDlg::utTaskPanelDlg(QWidget* parent, unsigned templateId, COLORREF backgroundColour)
    : QWidget(nullptr), m_taskPanelLook(templateId == 0), m_explicitColour(backgroundColour), m_templateId(templateId),
      m_parentWindow(parent)
{
    Init();
}

void utTaskPanelDlg::Init()
{
    EnsureAcceleratorFilter();
    setFocusPolicy(Qt::NoFocus);
}

utTaskPanelDlg::~utTaskPanelDlg() = default;

bool utTaskPanelDlg::Create(unsigned templateId, QWidget* parent)
{
    if (m_created)
        return false;
    m_templateId = templateId;
    if (parent)
        m_parentWindow = parent;
    setParent(parent);
    if (!CreateControls(templateId))
        return false;
    m_created = true;
    OnInitDialog();
    show();
    return true;
}

void utTaskPanelDlg::DestroyWindow()
{
    if (!m_created)
        return;
    m_created = false;
    hide();
    // The controls may be inside their own handlers (a button that closed the form): they go later.
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        control->hide();
        control->setParent(nullptr);
        control->deleteLater();
    }
    m_images.clear();
    setParent(nullptr);
    PostNcDestroy();
}

void utTaskPanelDlg::PostNcDestroy()
{
    if (m_selfDeleting)
        deleteLater();
}

void utTaskPanelDlg::DeleteForm(utTaskPanelDlg* form)
{
    if (!form)
        return;
    const bool selfDeleting = form->m_selfDeleting;
    form->DestroyWindow();
    if (!selfDeleting)
        form->deleteLater();
}

int utTaskPanelDlg::DoModal()
{
    if (m_created || m_modalHost)
        return -1;
    utTaskPanelHostDialog host(this, m_parentWindow.data());
    m_modalHost = &host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!Create(m_templateId, &host)) {
        m_modalHost = nullptr;
        return -1;
    }
    layout->addWidget(this);
    AddModalHelpButton(this, layout, m_templateId);
    const int result = host.exec();
    layout->removeWidget(this);
    DestroyWindow();
    m_modalHost = nullptr;
    return result;
}

void utTaskPanelDlg::EndDialog(int result)
{
    if (m_modalHost)
        m_modalHost->done(result);
}

bool utTaskPanelDlg::CreateControls(unsigned)
{
    return true;
}

bool utTaskPanelDlg::OnInitDialog()
{
    if (!UpdateData(false))
        return false;
    CreateStaticImages();
    return true;
}

bool utTaskPanelDlg::DoDataExchange(bool)
{
    return true;
}

bool utTaskPanelDlg::UpdateData(bool saveAndValidate)
{
    return DoDataExchange(saveAndValidate);
}

void utTaskPanelDlg::OnOK() {}

void utTaskPanelDlg::OnCancel() {}

void utTaskPanelDlg::SetTaskPanelItem(fwTaskPanelGroupItem* item)
{
    m_hostItem = item;
    OnTaskPanelItemSet();
    UpdateBackgroundBrush();
    update();
}

void utTaskPanelDlg::OnTaskPanelItemSet() {}

void utTaskPanelDlg::OnToolpathsChanged() {}

bool utTaskPanelDlg::UpdateControls()
{
    return true;
}

COLORREF utTaskPanelDlg::GetBackgroundColour() const
{
    if (m_hostItem)
        return utFromQColor(m_hostItem->GetBackgroundColour());
    return RGB(255, 255, 255);
}

COLORREF utTaskPanelDlg::GetPanelColour() const
{
    if (m_explicitColour != kNoColour)
        return m_explicitColour;
    if (m_hostItem)
        return utFromQColor(m_hostItem->GetBackgroundColour());
    return RGB(255, 0, 0);
}

void utTaskPanelDlg::UpdateBackgroundBrush()
{
    if (!m_taskPanelLook)
        return;
    const QColor colour = utToQColor(GetPanelColour());
    if (m_brushValid && colour == m_brushColour)
        return;
    m_brushColour = colour;
    m_brushValid = true;
    // Texts, check boxes and the like paint on the panel colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void utTaskPanelDlg::AddAccelerator(unsigned key, bool ctrl, bool shift, unsigned commandId)
{
    utAccelerator a;
    a.key = static_cast<std::int32_t>(key);
    a.ctrl = ctrl ? 1 : 0;
    a.shift = shift ? 1 : 0;
    a.commandId = commandId;
    m_accelerators.push_back(a);
}

bool utTaskPanelDlg::MatchesAccelerator(const QKeyEvent* event) const
{
    if (!event || m_accelerators.empty() || !utGetMainWindow())
        return false;
    const std::int32_t vk = static_cast<std::int32_t>(utVirtualKeyOf(*event));
    if (vk == 0)
        return false;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    for (const utAccelerator& a : m_accelerators)
        if (a.key == vk && (a.shift != 0) == shift && (a.ctrl != 0) == ctrl)
            return true;
    return false;
}

bool utTaskPanelDlg::PreTranslateMessage(QKeyEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress || !utGetMainWindow())
        return false;
    const std::int32_t vk = static_cast<std::int32_t>(utVirtualKeyOf(*event));
    if (vk == 0)
        return false;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    for (const utAccelerator& a : m_accelerators) {
        if (a.key == vk && (a.shift != 0) == shift && (a.ctrl != 0) == ctrl)
            return utPostCommand(a.commandId);
    }
    return false;
}

void utTaskPanelDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

utTaskPanelDlgImage* utTaskPanelDlg::Image(unsigned ctrlId)
{
    for (auto& image : m_images)
        if (image->GetCtrlId() == static_cast<int>(ctrlId))
            return image.get();
    return nullptr;
}

const utTaskPanelDlgImage* utTaskPanelDlg::FindImage(unsigned ctrlId) const
{
    return const_cast<utTaskPanelDlg*>(this)->Image(ctrlId);
}

bool utTaskPanelDlg::ShowImage(unsigned ctrlId, bool show, bool redraw)
{
    utTaskPanelDlgImage* image = Image(ctrlId);
    if (!image)
        return false;
    const bool previous = image->IsVisible();
    image->SetVisible(show);
    if (redraw)
        update(image->GetRect());
    return previous;
}

bool utTaskPanelDlg::OffsetImage(unsigned ctrlId, int dx, int dy)
{
    utTaskPanelDlgImage* image = Image(ctrlId);
    if (!image)
        return false;
    image->FollowPlace(nullptr); // offset on purpose: it no longer follows its control
    image->SetRect(image->GetRect().translated(dx, dy));
    return true;
}

bool utTaskPanelDlg::AttachImage(unsigned ctrlId, QWidget* anchor, int side)
{
    utTaskPanelDlgImage* image = Image(ctrlId);
    if (!image)
        return false;
    image->FollowPlace(nullptr); // the anchor given now rules, not the picture control's place
    image->Attach(anchor, side);
    return true;
}

void utTaskPanelDlg::RepositionImages()
{
    for (auto& image : m_images) {
        const QRect old = image->GetRect();
        if (!image->Reposition())
            continue;
        update(old);
        update(image->GetRect());
    }
}

QPixmap utTaskPanelDlg::LoadPicture(unsigned id)
{
    const QImage image = utLoadBitmapResource(id);
    if (image.isNull() || image.depth() != 32 || !image.hasAlphaChannel())
        return QPixmap();
    return QPixmap::fromImage(image);
}

namespace {
// Moves a form's pictures after their places whenever a layout moves or resizes one of them.
class PlaceWatcher : public QObject
{
public:
    explicit PlaceWatcher(utTaskPanelDlg* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_form->RepositionImages();
        return false;
    }

private:
    utTaskPanelDlg* m_form;
};

// `widget` is placed by `layout` or by one of the layouts inside it.
bool InLayout(QLayout* layout, QWidget* widget)
{
    if (layout->indexOf(widget) >= 0)
        return true;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout(); inner && InLayout(inner, widget))
            return true;
    return false;
}
} // namespace

int utTaskPanelDlg::CreateStaticImages()
{
    int count = 0;
    const QList<QLabel*> labels = findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        const int id = GetControlId(label);
        if (id == -1 || label->pixmap().isNull())
            continue;
        auto image = std::make_unique<utTaskPanelDlgImage>(this, id, label->geometry(), !label->isHidden());
        image->Images().Add(LoadPicture(static_cast<unsigned>(id)));
        // The picture follows its control wherever the form or its layout puts it (until it is offset or anchored
        // on purpose); a control that a layout places keeps its room there, and its moves are watched.
        image->FollowPlace(label);
        if (layout() && InLayout(layout(), label)) {
            QSizePolicy policy = label->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            label->setSizePolicy(policy);
            if (!m_placeWatcher)
                m_placeWatcher = new PlaceWatcher(this);
            label->installEventFilter(m_placeWatcher);
        }
        m_images.push_back(std::move(image));
        label->hide();
        ++count;
    }
    return count;
}

void utTaskPanelDlg::SetControlId(QWidget* control, int id)
{
    utSetControlId(control, id);
}

int utTaskPanelDlg::GetControlId(const QWidget* control)
{
    return utGetControlId(control);
}

QWidget* utTaskPanelDlg::GetDlgItem(int id) const
{
    return utFindControl(this, id);
}

QLabel* utTaskPanelDlg::AddPictureControl(int id, const QRect& rect, bool visible)
{
    auto* label = new QLabel(this);
    QPixmap blank(std::max(1, rect.width()), std::max(1, rect.height()));
    blank.fill(Qt::transparent);
    label->setPixmap(blank);
    label->setGeometry(rect);
    SetControlId(label, id);
    label->setVisible(visible);
    return label;
}

QLabel* utTaskPanelDlg::AddPictureControl(int id, const QSize& size, QGridLayout* grid, int row, int column,
                                          bool visible)
{
    QLabel* label = AddPictureControl(id, QRect(QPoint(0, 0), size), visible);
    if (grid)
        grid->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void utTaskPanelDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_taskPanelLook) {
        UpdateBackgroundBrush();
        painter.fillRect(rect(), m_brushColour);
    } else {
        painter.fillRect(rect(), palette().brush(QPalette::Window));
    }
    // A hidden picture control gets no move events when the layout moves it (a text above it grew a line): its
    // picture follows here, and the places it left and took are painted again whole, not only the part of them
    // that this paint covers.
    RepositionImages();
    for (auto& image : m_images)
        if (image->IsVisible())
            image->Draw(painter);
}

void utTaskPanelDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}
