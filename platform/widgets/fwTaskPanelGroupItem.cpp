/*
 * Gives an item the default panel colour until SetBackgroundColour or an overriding class supplies
 * another.
 */
#include "platform/widgets/fwTaskPanelGroupItem.h"

fwTaskPanelGroupItem::fwTaskPanelGroupItem() : m_background(DefaultBackgroundColour()) {}

fwTaskPanelGroupItem::~fwTaskPanelGroupItem() = default;

QColor fwTaskPanelGroupItem::GetBackgroundColour() const
{
    return m_background;
}

QColor fwTaskPanelGroupItem::DefaultBackgroundColour()
{
    return QColor(215, 222, 249);
}
