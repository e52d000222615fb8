#pragma once
// The layer list of the layer panel: the program's report list without behaviour of its own. Its one override,
// the item tooltip, is empty as the base's is.

#include "util/ui/CListCtrlEx.h"

class CLayersCtrlEx : public CListCtrlEx
{
public:
    using CListCtrlEx::CListCtrlEx;

protected:
    QString GetItemToolTipText(int) override { return QString(); }
};
