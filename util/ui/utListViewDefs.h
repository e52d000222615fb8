#pragma once
// The vocabulary of the program's list controls: the flags and records with which forms insert, change, find and
// test items, as the list-view controls of the platform the program was written for have them.

#include <QPoint>
#include <QString>

#include <cstdint>

// Which fields of an item record are given.
constexpr unsigned LVIF_TEXT = 0x0001;
constexpr unsigned LVIF_IMAGE = 0x0002;
constexpr unsigned LVIF_PARAM = 0x0004;
constexpr unsigned LVIF_STATE = 0x0008;
constexpr unsigned LVIF_INDENT = 0x0010;

// Item states; bits 12 to 15 hold the state image (1 an empty check box, 2 a ticked one).
constexpr unsigned LVIS_FOCUSED = 0x0001;
constexpr unsigned LVIS_SELECTED = 0x0002;
constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned i)
{
    return i << 12;
}

// Item searches.
constexpr unsigned LVNI_ALL = 0x0000;
constexpr unsigned LVNI_FOCUSED = 0x0001;
constexpr unsigned LVNI_SELECTED = 0x0002;
constexpr unsigned LVFI_PARAM = 0x0001;
constexpr unsigned LVFI_STRING = 0x0002;
constexpr unsigned LVFI_PARTIAL = 0x0008;
constexpr unsigned LVFI_WRAP = 0x0020;

// Hit tests.
constexpr unsigned LVHT_NOWHERE = 0x0001;
constexpr unsigned LVHT_ONITEMICON = 0x0002;
constexpr unsigned LVHT_ONITEMLABEL = 0x0004;
constexpr unsigned LVHT_ONITEMSTATEICON = 0x0008;
constexpr unsigned LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

// Extended styles.
constexpr unsigned LVS_EX_GRIDLINES = 0x0001;
constexpr unsigned LVS_EX_SUBITEMIMAGES = 0x0002;
constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020;
constexpr unsigned LVS_EX_INFOTIP = 0x0400;
constexpr unsigned LVS_EX_LABELTIP = 0x4000;

// Column formats.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVCFMT_JUSTIFYMASK = 3;

// Image lists.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

// Item rectangles.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;

struct utLVItem
{
    unsigned mask = 0;
    int item = 0;
    int subItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    QString text;
    int image = -1;
    std::uintptr_t param = 0;
    int indent = 0;
};

struct utLVFindInfo
{
    unsigned flags = 0;
    QString text;
    std::uintptr_t param = 0;
};

struct utLVHitTestInfo
{
    QPoint pt;
    unsigned flags = 0;
    int item = -1;
    int subItem = -1;
};
