/*
 * Lifts a form's bottom row of push buttons into the visible part of a scroll area. Pin finds the
 * row and creates an object owned by the form, which remembers each button's layout position and
 * watches the buttons, the form and the widgets up to the viewport. Scrolling calls Update
 * directly, while most other changes go through Schedule, which merges them into one later Update.
 * Update always computes from the remembered positions, so repeated calls don't add up.
 */
#include "util/ui/utPinnedButtons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// The strip behind a lifted row: the form's background with a line along its top, so the rows scrolling under it
// do not show through between the buttons.
class Strip : public QWidget
{
public:
    explicit Strip(QWidget* form) : QWidget(form)
    {
        // Shown recognises the strip by this name and leaves it out when looking for the row; the
        // two strings must stay equal.
        setObjectName(QStringLiteral("utPinnedButtonsStrip"));
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QWidget* form = parentWidget();
        painter.fillRect(rect(), form->palette().brush(form->backgroundRole()));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width() - 1, 0);
    }
};

bool Shown(const QWidget* w)
{
    // isHidden stays false for a widget that is out of sight only because an ancestor is hidden,
    // so such a button still counts.
    return !w->isHidden() && w->objectName() != QLatin1String("utPinnedButtonsStrip") && !w->isWindow();
}

} // namespace

QList<QAbstractButton*> utPinnedButtons::FindButtonRow(QWidget* form)
{
    QList<QAbstractButton*> row;
    if (!form)
        return row;
    const QList<QWidget*> children = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QPushButton* lowest = nullptr;
    for (QWidget* w : children)
        if (auto* button = qobject_cast<QPushButton*>(w); button && Shown(button) && !button->geometry().isEmpty())
            if (!lowest || button->geometry().bottom() > lowest->geometry().bottom())
                lowest = button;
    if (!lowest)
        return row;
    const QRect band = lowest->geometry();
    int rowTop = band.top();
    for (QWidget* w : children) {
        auto* button = qobject_cast<QPushButton*>(w);
        if (!button || !Shown(button))
            continue;
        const QRect g = button->geometry();
        // Any vertical overlap with the lowest button puts a button in the row. With the lowest at
        // y 100 to 123, one at 98 to 121 belongs and one at 70 to 93 does not.
        if (g.top() <= band.bottom() && g.bottom() >= band.top()) {
            row << button;
            rowTop = std::min(rowTop, g.top());
        }
    }
    // The row must be the form's last: nothing else shown starts below its top.
    for (QWidget* w : children) {
        if (!Shown(w) || row.contains(qobject_cast<QAbstractButton*>(w)) || w->geometry().isEmpty())
            continue;
        if (w->geometry().bottom() > band.bottom())
            return {};
    }
    // Children come in stacking order, which need not match their places from left to right.
    std::sort(row.begin(), row.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
    return row;
}

utPinnedButtons* utPinnedButtons::Pin(QWidget* form, QScrollArea* area)
{
    if (!form || !area)
        return nullptr;
    // Runs a pending layout first, so that the geometries examined and then remembered are the
    // real ones.
    if (QLayout* layout = form->layout())
        layout->activate();
    QList<QAbstractButton*> row = FindButtonRow(form);
    if (row.isEmpty())
        return nullptr;
    return new utPinnedButtons(form, area, std::move(row));
}

utPinnedButtons::utPinnedButtons(QWidget* form, QScrollArea* area, QList<QAbstractButton*> buttons)
    : QObject(form), m_form(form), m_viewport(area->viewport())
{
    for (QAbstractButton* button : buttons) {
        m_buttons << button;
        // m_natural runs parallel to m_buttons: index i means the same button in both, so neither
        // may be reordered or shortened alone.
        m_natural << button->geometry();
        button->installEventFilter(this);
    }
    m_strip = new Strip(form);
    form->installEventFilter(this);
    // The form's place in the area changes with the windows between them (the tool box group, the scrolled content).
    for (QWidget* w = form->parentWidget(); w && w != area->viewport(); w = w->parentWidget())
        w->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    // Scrolling is followed at once so that the row doesn't trail the content; range changes come
    // with relayouts and can wait.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &utPinnedButtons::Update);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &utPinnedButtons::Schedule);
    Update();
}

void utPinnedButtons::Schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before Update, so that a change arising during it can queue another pass.
        m_scheduled = false;
        Update();
    });
}

void utPinnedButtons::Update()
{
    // With no button left to show, top stays above bottom and the lift remains 0. The + 1 makes
    // bottom exclusive, since QRect::bottom() is the last pixel row inside.
    int top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && !m_buttons[i]->isHidden()) {
            top = std::min(top, m_natural[i].top());
            bottom = std::max(bottom, m_natural[i].bottom() + 1);
        }
    int lift = 0;
    if (QWidget* viewport = m_viewport.data(); viewport && top < bottom && viewport->isAncestorOf(m_form)) {
        // The viewport's top edge in form coordinates. Example: a row at 370 to 394 in a form 400
        // high, viewport 200 high. Unscrolled, wanted is 200 - 4 - 24 = 172 and the lift 198;
        // scrolled to the end, 372 is past 370, so the lift is 0.
        const int visibleTop = m_form->mapFrom(viewport, QPoint(0, 0)).y();
        const int visibleBottom = visibleTop + viewport->height();
        const int height = bottom - top;
        int wanted = std::min(top, visibleBottom - kMargin - height);
        // Never above the form's own top, nor above the visible part's top when the tool box is very short.
        wanted = std::max(wanted, std::max(0, visibleTop + kMargin));
        lift = std::max(0, top - wanted);
    }
    m_lift = lift;
    // Moving a button sends a Move event through eventFilter; without this flag the lifted place
    // would be stored as the layout's and Update would call itself.
    m_moving = true;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i])
            m_buttons[i]->move(m_natural[i].x(), m_natural[i].y() - lift);
    m_moving = false;
    if (lift > 0) {
        m_strip->setGeometry(0, top - lift - kMargin, m_form->width(), bottom - top + 2 * kMargin);
        m_strip->show();
        // The strip is raised first and the buttons after it, otherwise it would cover them.
        m_strip->raise();
        for (const QPointer<QWidget>& button : m_buttons)
            if (button)
                button->raise();
        m_strip->update();
    } else {
        m_strip->hide();
    }
}

bool utPinnedButtons::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (watched != m_buttons[i])
            continue;
        if (type == QEvent::Move && !m_moving) {
            // The layout placed the button: that is its own place from now on.
            m_natural[i].moveTopLeft(m_buttons[i]->pos());
            // Done at once, because the layout has just put the button at its unlifted place.
            Update();
        } else if (type == QEvent::Resize) {
            m_natural[i].setSize(m_buttons[i]->size());
            Schedule();
        } else if (type == QEvent::ShowToParent || type == QEvent::HideToParent) {
            // Hidden buttons don't count towards the row's extent, so showing or hiding one can
            // change the lift.
            Schedule();
        }
        return false;
    }
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest || type == QEvent::Show)
        Schedule();
    // Events are only observed; returning false lets them reach their widgets.
    return false;
}
