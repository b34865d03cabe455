/*
 * Supplies toolbar icons from the desktop theme or from code that paints them. Icon asks ThemeName
 * for a name and passes the result of Drawn as the fallback. Drawn paints each pixmap size anew,
 * through DrawApplicationImage where applicationImage knows a number and through draw otherwise. A
 * new picture therefore needs an entry in one of these two, or its icon stays blank.
 */
#include "quoteboard/app/toolbaricons.h"

#include "common/applicationimage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halv {

namespace {

const QColor kInk(40, 48, 66);
const QColor kPaper(252, 252, 248);
const QColor kBlue(38, 96, 196);
const QColor kGreen(34, 150, 70);
const QColor kRed(200, 50, 44);
const QColor kGrey(150, 158, 174);

// The editing pictures, drawn on a 24-unit square; the pixmap sizes scale it.
void draw(QPainter& p, ToolbarIcons::Picture picture)
{
    using P = ToolbarIcons::Picture;
    // Many edges lie on half units, so that a pen one unit wide fills whole units: an edge at 2.5
    // covers 2 to 3 and stays sharp at 24 pixels.
    p.setRenderHint(QPainter::Antialiasing);
    // These helpers leave their own pen and brush set in the painter, so a case that goes on
    // drawing shapes sets what it needs again.
    auto sheet = [&](const QRectF& r) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRoundedRect(r, 1.5, 1.5);
    };
    auto lines = [&](const QRectF& r, int count) {
        p.setPen(QPen(kGrey, 1.2));
        for (int i = 0; i < count; ++i) {
            // Lines start 3.5 below the top and lie 3 apart: a sheet with its top at 7.5 gets them
            // at 11, 14 and 17. The caller picks a count that fits the height.
            const double y = r.top() + 3.5 + i * 3;
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
        }
    };
    auto row = [&](double y) { // a grid of three rows, the middle one at y
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        // For y = 12 the frame runs from 4.5 to 19.5 and the dividers lie at 9.5 and 14.5, which
        // makes three rows of 5.
        p.drawRect(QRectF(2.5, y - 7.5, 13, 15));
        p.setPen(QPen(kGrey, 1));
        p.drawLine(QPointF(3, y - 2.5), QPointF(15, y - 2.5));
        p.drawLine(QPointF(3, y + 2.5), QPointF(15, y + 2.5));
        p.drawLine(QPointF(8.5, y - 7), QPointF(8.5, y + 7));
    };
    switch (picture) {
    case P::Open: {
        p.setPen(QPen(QColor(150, 110, 30), 1));
        p.setBrush(QColor(236, 196, 96));
        p.drawRoundedRect(QRectF(2.5, 5.5, 17, 14), 1.5, 1.5);
        // The slanted front comes after the back and covers its lower part; the pen is still the
        // one set for the back.
        QPainterPath flap;
        flap.moveTo(5, 10.5);
        flap.lineTo(22, 10.5);
        flap.lineTo(19.5, 19.5);
        flap.lineTo(2.5, 19.5);
        flap.closeSubpath();
        p.setBrush(QColor(248, 218, 130));
        p.drawPath(flap);
        break;
    }
    case P::Save:
        p.setPen(QPen(kBlue.darker(160), 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        // fillRect takes its own colour and leaves the brush alone, so the next rectangle is still
        // filled with kPaper.
        p.fillRect(QRectF(13, 4.5, 2.5, 4), kInk);
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
        break;
    case P::Print:
        // The order makes the depth: the body covers the foot of this upper sheet, and the lower
        // sheet is painted over the body.
        sheet(QRectF(7.5, 2.5, 9, 7));
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(196, 202, 214));
        p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
        sheet(QRectF(6.5, 14.5, 11, 7));
        lines(QRectF(6.5, 14.5, 11, 7), 2);
        p.fillRect(QRectF(17, 10.5, 2, 1.5), kGreen);
        break;
    case P::InsertRow:
    case P::DeleteRow: {
        row(12);
        // Both pictures share the grid and the horizontal stroke. Red alone reads as a minus, and
        // the extra vertical stroke turns the green one into a plus.
        const QColor mark = picture == P::InsertRow ? kGreen : kRed;
        p.setPen(QPen(mark, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 12), QPointF(22, 12));
        if (picture == P::InsertRow)
            p.drawLine(QPointF(19, 9), QPointF(19, 15));
        break;
    }
    case P::Copy:
        sheet(QRectF(3.5, 2.5, 11, 14));
        // Painted second, so it hides the corner of the first sheet.
        sheet(QRectF(9.5, 7.5, 11, 14));
        lines(QRectF(9.5, 7.5, 11, 14), 3);
        break;
    case P::Paste:
        p.setPen(QPen(QColor(120, 80, 30), 1));
        p.setBrush(QColor(190, 140, 70));
        p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 1.5, 1.5);
        p.setBrush(QColor(170, 176, 188));
        p.drawRoundedRect(QRectF(7.5, 2.5, 6, 4), 1, 1);
        sheet(QRectF(10.5, 9.5, 10, 12));
        lines(QRectF(10.5, 9.5, 10, 12), 3);
        break;
    case P::MoveOnReturn: {
        row(12);
        QPainterPath arrow;
        arrow.moveTo(21, 5);
        arrow.lineTo(21, 15);
        arrow.lineTo(15, 15);
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // row() left a paper brush behind, and drawPath would fill the open bend of the arrow with
        // it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        QPainterPath head;
        // The head's base at x = 17 overlaps the shaft, which ends at 15, so no gap shows between
        // them.
        head.moveTo(13, 15);
        head.lineTo(17, 12);
        head.lineTo(17, 18);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(head);
        break;
    }
    case P::Ellipsis:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 7.5, 19, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(8 + i * 4, 12), 1.3, 1.3);
        break;
    case P::GridLines:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 3.5, 19, 17));
        p.setPen(QPen(kGrey, 1));
        // The height of 17 is split into four rows of 4.25 and the width of 19 into three columns
        // of about 6.33; only the inner lines are drawn.
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(3, 3.5 + i * 4.25), QPointF(21, 3.5 + i * 4.25));
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(2.5 + i * 6.33, 4), QPointF(2.5 + i * 6.33, 20));
        break;
    default: // the applications: the bar's pictures
        break;
    }
}

// The launch buttons show the applications as the bar's buttons do.
int applicationImage(ToolbarIcons::Picture picture)
{
    using P = ToolbarIcons::Picture;
    // A result of -1 tells Drawn that the picture is one of draw's own.
    switch (picture) {
    case P::Chart: return 24;
    case P::SnapQuote: return 23;
    case P::TimeSales: return 3;
    case P::News: return 13;
    case P::Help: return 4;
    default: return -1;
    }
}

} // namespace

QIcon ToolbarIcons::Drawn(Picture picture)
{
    QIcon icon;
    // Each size is painted from the shapes rather than scaled from one bitmap, and QIcon picks
    // among them.
    for (int side : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        // A new pixmap has undefined content, so it must be cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // Maps the 24-unit square onto the pixmap: 48 pixels give a factor of 2, 16 pixels two
        // thirds.
        p.scale(side / 24.0, side / 24.0);
        if (const int image = applicationImage(picture); image >= 0)
            DrawApplicationImage(p, image);
        else
            draw(p, picture);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString ToolbarIcons::ThemeName(Picture picture)
{
    switch (picture) {
    case Picture::Open: return QStringLiteral("document-open");
    case Picture::Save: return QStringLiteral("document-save");
    case Picture::Print: return QStringLiteral("document-print");
    case Picture::Copy: return QStringLiteral("edit-copy");
    case Picture::Paste: return QStringLiteral("edit-paste");
    case Picture::Help: return QStringLiteral("help-contents");
    default: return {}; // the suite's own pictures
    }
}

QIcon ToolbarIcons::Icon(Picture picture)
{
    const QString name = ThemeName(picture);
    // Drawn runs even when the theme has the icon, because the fallback is an argument and is
    // built before the call.
    return name.isEmpty() ? Drawn(picture) : QIcon::fromTheme(name, Drawn(picture));
}

} // namespace halv
