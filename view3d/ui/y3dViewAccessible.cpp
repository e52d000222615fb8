/*
 * Exposes the buttons of the view strip, which have no widget of their own, to assistive tools.
 * The installed factory wraps a view in an interface that lists these buttons ahead of the real
 * child windows. A button interface holds just the view and an index, and asks the view afresh for
 * command, place and state. Button interfaces are made on first request, kept in Qt's
 * accessibility registry by id, and deleted with the view's interface.
 */
#include "view3d/ui/y3dViewAccessible.h"

#include "resources/kfxStringTable.h"
#include "view3d/ui/y3dGraphicsWidget.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace {

// The name of a strip command: the tooltip part of its string ("menu text\ntooltip"), else the menu text; the
// two side views have no string of their own.
QString StripCommandName(unsigned command)
{
    if (command == y3dViewCore::cmdViewAlongX)
        return QStringLiteral("Vista ao longo de X");
    if (command == y3dViewCore::cmdViewAlongY)
        return QStringLiteral("Vista ao longo de Y");
    const QString text = kfxLoadString(command);
    // For "Zoom\nZoom in" the split is at 4 and the name is "Zoom in"; for "Zoom\n " the trimmed
    // tooltip is empty, so "Zoom" is used.
    const qsizetype split = text.indexOf(u'\n');
    if (split < 0)
        return text;
    const QString tip = text.mid(split + 1).trimmed();
    return tip.isEmpty() ? text.left(split).trimmed() : tip;
}

// One button of the strip: a push button without an object of its own, pressed as a click on it would be.
class StripButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    StripButtonAccessible(y3dGraphicsWidget* view, int index) : m_view(view), m_index(index) {}

    // The QPointer turns null when the view is destroyed; a button whose index is not below the
    // current count is invalid too.
    bool isValid() const override { return m_view && m_index < m_view->GetStripButtonCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_view || (t != QAccessible::Name && t != QAccessible::Description))
            return QString();
        return StripCommandName(m_view->GetStripCommand(m_index));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        int left = 0, top = 0, w = 0, h = 0;
        if (!m_view || !m_view->GetStripButtonRect(m_index, left, top, w, h))
            return QRect();
        // Accessible rectangles are in screen coordinates, the strip's in the view's own: with the
        // view's corner at (300, 200), a button at (10, 5) lies at (310, 205).
        return QRect(m_view->mapToGlobal(QPoint(left, top)), QSize(w, h));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_view || !m_view->isVisible() || !m_view->IsStripShown())
            s.invisible = true;
        if (!m_view || !m_view->isEnabled())
            s.disabled = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a bare void*, so the pointer must be converted to the action base first;
        // that base does not start where the object does.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The press goes straight to the view, not through mouse events, so the disabled state has
        // to be checked here.
        if (name == pressAction() && m_view && m_view->isEnabled())
            m_view->PressStripButton(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<y3dGraphicsWidget> m_view;
    int m_index;
};

// The view with the strip's buttons before its child windows.
class ViewAccessible : public QAccessibleWidget
{
public:
    explicit ViewAccessible(y3dGraphicsWidget* view) : QAccessibleWidget(view, QAccessible::Client), m_view(view) {}
    ~ViewAccessible() override
    {
        // The registry owns the button interfaces and would keep them after the view's interface
        // is gone.
        for (QAccessible::Id id : m_buttons)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Buttons() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < Buttons())
            return Button(index);
        // With 5 buttons and 2 child windows, index 5 is the base class's child 0; indexOfChild
        // adds the 5 back.
        return QAccessibleWidget::child(index - Buttons());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < Buttons(); ++i)
            if (Button(i) == child)
                return i;
        const int other = QAccessibleWidget::indexOfChild(child);
        return other < 0 ? -1 : other + Buttons();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < Buttons(); ++i)
            if (Button(i)->rect().contains(x, y))
                return Button(i);
        return QAccessibleWidget::childAt(x, y);
    }

private:
    // A hidden strip counts no buttons, so the child windows then start at index 0; interfaces
    // already made stay in m_buttons for later use.
    int Buttons() const { return m_view && m_view->IsStripShown() ? m_view->GetStripButtonCount() : 0; }
    QAccessibleInterface* Button(int index) const
    {
        // Registers in order so that position and button index agree: asking for 2 first creates
        // 0, 1 and 2.
        while (int(m_buttons.size()) <= index)
            m_buttons.push_back(QAccessible::registerAccessibleInterface(
                new StripButtonAccessible(m_view.data(), int(m_buttons.size()))));
        return QAccessible::accessibleInterface(m_buttons[size_t(index)]);
    }

    QPointer<y3dGraphicsWidget> m_view;
    mutable std::vector<QAccessible::Id> m_buttons;
};

QAccessibleInterface* ViewAccessibility(const QString& className, QObject* object)
{
    if (className == QLatin1String("y3dGraphicsWidget"))
        if (auto* view = qobject_cast<y3dGraphicsWidget*>(object))
            return new ViewAccessible(view);
    return nullptr;
}

} // namespace

void y3dInstallViewAccessibility()
{
    // The initialiser of the static runs on the first call only, however many views come here.
    static const bool installed = [] {
        QAccessible::installFactory(ViewAccessibility);
        return true;
    }();
    (void)installed;
}
