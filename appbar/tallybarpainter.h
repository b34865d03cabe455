#pragma once

// Everything the bar draws: the colour gradient, the logo, the floating
// panel, the toolbar images and the frame buttons' pictures. All drawn with
// QPainter; no image files.

#include "appbar/tallybarsettings.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRect>

class QPainter;

class CTallybarPainter {
public:
    static constexpr int kBands = 64;
    static constexpr int kHeaderHeight = 41; // the floating panel's coloured top
    static constexpr QSize kLogoSize{230, 32};
    static constexpr QSize kImageSize{24, 25};

    // Band i (0 to 63) of the gradient from b to c: per channel
    // b - i * ((b - c) / 63), the division toward zero, kept to 8 bits.
    static QColor BandColor(quint32 b, quint32 c, int i);

    // A docked bar: the background, the gradient over the second half of its
    // length, and the logo at its far end.
    static void PaintDocked(QPainter& p, const QRect& client, bool vertical, const TallybarSettings& s);
    // The floating panel: body, coloured top with the logo, frame.
    static void PaintFloating(QPainter& p, const QRect& client, const TallybarSettings& s);

    // The logo in its 230 x 32 box (32 x 230 turned for a vertical bar).
    static void DrawLogo(QPainter& p, const QPoint& at, bool vertical);
    static QPixmap Logo(bool vertical);
    // The bar's window icon: the logo's emblem at the usual icon sizes.
    static QIcon WindowIcon();

    // Toolbar image by number (1 workspaces, 4 help, the others per
    // application); a blank image for an unknown number.
    static QPixmap ToolbarImage(int image);

    enum class FrameGlyph { Close, Docked, Minimize };
    enum class FrameFace { Normal, Focus, Pressed, Disabled };
    // 11 x 11 pictures of the frame buttons.
    static QPixmap FrameButtonImage(FrameGlyph glyph, FrameFace face);
};
