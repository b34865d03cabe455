/*
 * Draws one small picture, picked by number, from plain QPainter shapes at fixed canvas
 * coordinates. Antialiasing and a shared palette are set up first; then one case of the switch
 * lays its shapes down back to front, so a later shape covers an earlier one. Many coordinates end
 * in .5 because a pen one unit wide straddles its path and then fills a whole unit at scale 1.
 * Pen, brush and font changes stay on the painter, so a caller that goes on drawing has to save
 * and restore it.
 */
#include "common/applicationimage.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace halv {

namespace {
const QColor kGold(242, 186, 54);
} // namespace

void DrawApplicationImage(QPainter& p, int image)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 48, 66);
    const QColor blue(38, 96, 196), green(34, 150, 70), red(200, 50, 44), paper(252, 252, 248);
    // Leaves the ink pen and the paper brush on the painter, so a case that calls it must choose
    // its own pen before drawing lines.
    auto sheet = [&](const QRectF& r) {
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        p.drawRoundedRect(r, 1.5, 1.5);
    };
    switch (image) {
    case 1: { // workspaces: two windows
        for (int i = 0; i < 2; ++i) {
            // The second window sits 6 units right and down, from (8.5, 9.5) to (22.5, 21.5), and
            // hides the lower right corner of the first.
            const QRectF w(2.5 + i * 6, 3.5 + i * 6, 14, 12);
            sheet(w);
            // Inset by half a unit, the part of the outline that lies inside the edge, so the
            // title bar does not paint over the frame.
            p.fillRect(QRectF(w.left() + 0.5, w.top() + 0.5, w.width() - 1, 3), i ? blue : QColor(110, 130, 170));
        }
        break;
    }
    case 3: { // time and sales: a tape of trades
        sheet(QRectF(3.5, 2.5, 17, 20));
        for (int i = 0; i < 5; ++i) {
            // Rows run from y 6.5 to 20.1, above the sheet's bottom edge at 22.5.
            const double y = 6.5 + i * 3.4;
            p.setPen(QPen(i % 2 ? red : green, 1.6));
            p.drawLine(QPointF(6, y), QPointF(11, y));
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(13, y), QPointF(18, y));
        }
        break;
    }
    case 4: { // help
        // The gradient's centre lies up and left of the disc's own, (12, 12.5), so the disc looks
        // lit from that side.
        QRadialGradient g(QPointF(10, 9), 12);
        g.setColorAt(0, blue.lighter(140));
        g.setColorAt(1, blue);
        p.setPen(QPen(blue.darker(150), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(2.5, 3, 19, 19));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.5, 3, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 5: { // portfolio: a briefcase
        const QColor leather(150, 92, 40);
        p.setPen(QPen(leather.darker(160), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8.5, 4.5, 7, 5), 1.5, 1.5);
        p.setBrush(leather);
        p.drawRoundedRect(QRectF(2.5, 8.5, 19, 13), 2, 2);
        p.setPen(QPen(leather.darker(160), 1));
        p.drawLine(QPointF(2.5, 13.5), QPointF(21.5, 13.5));
        p.fillRect(QRectF(10.5, 12, 3, 3), kGold);
        break;
    }
    case 6: { // watch list: a grid
        sheet(QRectF(2.5, 3.5, 19, 18));
        p.fillRect(QRectF(3, 4, 18, 4), blue);
        p.setPen(QPen(QColor(150, 158, 174), 1));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(3, 8.5 + i * 3.3), QPointF(21, 8.5 + i * 3.3));
        p.drawLine(QPointF(10.5, 8), QPointF(10.5, 21));
        p.setPen(QPen(green, 1.6));
        p.drawLine(QPointF(13, 10.2), QPointF(19, 10.2));
        p.setPen(QPen(red, 1.6));
        p.drawLine(QPointF(13, 13.5), QPointF(19, 13.5));
        break;
    }
    case 11: { // market depth: bid and ask ladders
        for (int i = 0; i < 5; ++i) {
            const double y = 3.5 + i * 3.8;
            // Bars widen downwards from 4 to 10.4 units: bids grow leftwards from x 11 as far as
            // 0.6, asks rightwards from 13 as far as 23.4, which keeps the axis at 12 free.
            p.fillRect(QRectF(11 - (4 + i * 1.6), y, 4 + i * 1.6, 2.8), green);
            p.fillRect(QRectF(13, y, 4 + i * 1.6, 2.8), red);
        }
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(12, 2), QPointF(12, 23));
        break;
    }
    case 13: { // news: a folded newspaper
        sheet(QRectF(3.5, 3.5, 17, 18));
        p.fillRect(QRectF(5.5, 5.5, 13, 3.5), ink);
        p.setPen(QPen(QColor(120, 128, 144), 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5.5, 11.5 + i * 2.6), QPointF(i == 3 ? 13 : 18.5, 11.5 + i * 2.6));
        // Drawn after the text lines because it covers the right ends of the first two, at y 11.5
        // and 14.1.
        p.fillRect(QRectF(14.5, 11, 4, 4.5), QColor(180, 196, 224));
        break;
    }
    case 16: { // option chains: linked calls and puts
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(green, 2.4));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 4, 4);
        p.setPen(QPen(red, 2.4));
        p.drawRoundedRect(QRectF(10.5, 9.5, 11, 8), 4, 4);
        break;
    }
    case 22: { // scanner: a lens over bars
        p.fillRect(QRectF(3, 15, 3, 7), blue);
        p.fillRect(QRectF(7, 11, 3, 11), blue);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(210, 230, 255, 170));
        p.drawEllipse(QRectF(10, 3, 10, 10));
        p.drawLine(QPointF(11.5, 12), QPointF(8.5, 15));
        break;
    }
    case 23: { // snap quote: a quote card
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 246, 214));
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 16), 2.5, 2.5);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(green.darker(120));
        p.drawText(QRectF(2.5, 4.5, 19, 16), Qt::AlignCenter, QStringLiteral("$"));
        break;
    }
    case 24: { // chart: candles and a trend line
        sheet(QRectF(2.5, 3.5, 19, 18));
        // Each entry is x, body top and body bottom, with y growing downwards: the first candle's
        // body runs from 12 to 17 and its wick from 10 to 19.
        const double bodies[][3] = {{6, 12, 17}, {10, 9, 14}, {14, 10, 13}, {18, 6, 10}};
        for (int i = 0; i < 4; ++i) {
            const QColor c = i == 2 ? red : green;
            p.setPen(QPen(c.darker(130), 1));
            p.drawLine(QPointF(bodies[i][0], bodies[i][1] - 2), QPointF(bodies[i][0], bodies[i][2] + 2));
            p.fillRect(QRectF(bodies[i][0] - 1.5, bodies[i][1], 3, bodies[i][2] - bodies[i][1]), c);
        }
        break;
    }
    case 28: { // broadcast message: a mast and its waves
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 11), QPointF(8, 22));
        p.drawLine(QPointF(12, 11), QPointF(16, 22));
        p.setBrush(red);
        p.drawEllipse(QPointF(12, 10), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(blue, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock: 30 to
        // 150 degrees here and 35 to 145 in the next arc, both centred on straight up. Both
        // rectangles have their centre at (12, 10), the mast's tip.
        p.drawArc(QRectF(6, 4, 12, 12), 30 * 16, 120 * 16);
        p.drawArc(QRectF(2, 0, 20, 20), 35 * 16, 110 * 16);
        break;
    }
    case 33: { // ticker: a running tape
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(24, 28, 40));
        p.drawRoundedRect(QRectF(1.5, 7.5, 21, 11), 2, 2);
        QPolygonF up{{5, 15.5}, {8, 10.5}, {11, 15.5}};
        QPolygonF down{{13, 10.5}, {19, 10.5}, {16, 15.5}};
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 220, 110));
        p.drawPolygon(up);
        p.setBrush(QColor(240, 90, 80));
        p.drawPolygon(down);
        break;
    }
    default:
        break;
    }
}

} // namespace halv
