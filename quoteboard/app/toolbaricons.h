#pragma once

// The watch list's toolbar pictures: the desktop theme's icon where the
// theme has one, else our own drawing in the suite's style, the launch
// buttons with the applications' pictures of the bar (no image files).

#include <QIcon>

namespace halv {

class ToolbarIcons {
public:
    enum class Picture {
        Open, Save, Print, InsertRow, DeleteRow, Copy, Paste,
        Chart, SnapQuote, TimeSales, News, Help,
        MoveOnReturn, Ellipsis, GridLines,
    };

    static QIcon Icon(Picture picture);
    // Our own drawing, whatever the theme holds.
    static QIcon Drawn(Picture picture);
    // The theme's name for the picture; empty when the theme has none.
    static QString ThemeName(Picture picture);
};

} // namespace halv
