#pragma once

// Numbers and small records shared by the grid control, its cells and the
// windows that own a grid: text formats, cell states, notification codes and
// the one record a notification carries.

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

namespace halv {

// Text format flags of a cell, the values callers store and pass.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Cell states.
inline constexpr unsigned GVIS_FOCUSED = 0x1;
inline constexpr unsigned GVIS_SELECTED = 0x2;
inline constexpr unsigned GVIS_READONLY = 0x4;
inline constexpr unsigned GVIS_FIXED = 0x8;
inline constexpr unsigned GVIS_MODIFIED = 0x10;
inline constexpr unsigned GVIS_EDITING = 0x20;

// Grid lines.
inline constexpr int GVL_NONE = 0;
inline constexpr int GVL_HORZ = 1;
inline constexpr int GVL_VERT = 2;
inline constexpr int GVL_BOTH = 3;

// Scroll bars.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;

// Auto-size: which rows count.
inline constexpr int GVS_DEFAULT = 0;
inline constexpr int GVS_HEADER = 1;
inline constexpr int GVS_DATA = 2;
inline constexpr int GVS_BOTH = 3;

// Notification codes, as the owner windows compare them.
inline constexpr int GVN_GETDISPINFO = -150;
inline constexpr int GVN_ODCACHEHINT = -113;
inline constexpr int GVN_SELCHANGED = -101;
inline constexpr int NM_DBLCLK = -3;

// Mask bits of a display-information item.
inline constexpr unsigned GVIF_TEXT = 0x1;
inline constexpr unsigned GVIF_STATE = 0x4;
inline constexpr unsigned GVIF_PARAM = 0x8;
inline constexpr unsigned GVIF_FORMAT = 0x20;
inline constexpr unsigned GVIF_BKCLR = 0x40;
inline constexpr unsigned GVIF_FGCLR = 0x80;
inline constexpr unsigned GVIF_FONT = 0x100;
inline constexpr unsigned GVIF_MARGIN = 0x200;

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

// A cell's address; -1 for none.
struct CCellID {
    int row = -1;
    int col = -1;
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID&) const = default;
};

// An inclusive range of cells; invalid (min row -1) when empty.
struct CCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    bool InRange(int row, int col) const
    {
        return IsValid() && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    bool operator==(const CCellRange&) const = default;
};

// One cell as a display-information request asks for it and the owner
// answers it. A colour left invalid means the grid's own; the font starts
// as the cell region's default and its weight is 400 or 700.
struct GridItem {
    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned state = 0;
    unsigned format = 0;
    int image = -1;
    QColor bkColour;
    QColor fgColour;
    qintptr param = 0;
    QFont font;
    int margin = 0;
    QString text;
};

// The record every notification carries to the owner: the code, the
// sender's id, the cell, and for a display-information request the item the
// owner fills.
struct GridNotifyRecord {
    int code = 0;
    int senderId = 0;
    int row = -1;
    int col = -1;
    GridItem item;
};

} // namespace halv
