#pragma once
// An item of a task-panel group that hosts a window: the control item in which a tool box shows a form. The panel
// decides the item's background colour (its theme paints the group face behind the form); the hosted form asks the
// item for it and paints itself in that colour, so that it looks part of the panel.

#include <QColor>
#include <QPointer>
#include <QWidget>

class fwTaskPanelGroupItem
{
public:
    // An item of the default panel colour hosting nothing yet.
    fwTaskPanelGroupItem();
    virtual ~fwTaskPanelGroupItem();
    fwTaskPanelGroupItem(const fwTaskPanelGroupItem&) = delete;
    fwTaskPanelGroupItem& operator=(const fwTaskPanelGroupItem&) = delete;

    // The colour behind the hosted window. Panels with painted themes override it.
    virtual QColor GetBackgroundColour() const;
    void SetBackgroundColour(const QColor& colour) { m_background = colour; }

    // The hosted window (held weakly: it may go before the item).
    QWidget* GetControl() const { return m_control.data(); }
    void SetControl(QWidget* control) { m_control = control; }

    // The colour of an item nobody has painted: the light face of the panel's groups.
    static QColor DefaultBackgroundColour();

private:
    QColor m_background;
    QPointer<QWidget> m_control;
};
