#include "appbar/tallybarpainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

int channel(quint32 colorRef, int shift)
{
    return int((colorRef >> shift) & 0xFF);
}

const QColor kFace(236, 238, 242);
const QColor kFaceShade(212, 216, 224);
const QColor kFrameDark(58, 66, 84);
const QColor kEmblem(16, 40, 104);
const QColor kGold(242, 186, 54);

void paintGradient(QPainter& p, const QRect& area, bool vertical, quint32 b, quint32 c)
{
    // 64 bands of equal float length; each band overlaps the next by its
    // rounding so no seam shows.
    const double length = vertical ? area.height() : area.width();
    const double band = length / (CTallybarPainter::kBands - 1);
    for (int i = 0; i < CTallybarPainter::kBands; ++i) {
        const QColor colour = CTallybarPainter::BandColor(b, c, i);
        const double from = i * band;
        QRectF r = vertical ? QRectF(area.left(), area.top() + from, area.width(), band + 1)
                            : QRectF(area.left() + from, area.top(), band + 1, area.height());
        p.fillRect(r.intersected(QRectF(area)), colour);
    }
}

void drawEmblem(QPainter& p, const QRectF& box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, kEmblem.lighter(150));
    fill.setColorAt(1, kEmblem);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Three rising bars and the trend over them.
    const double w = box.width(), h = box.height();
    const double barW = w * 0.16;
    for (int i = 0; i < 3; ++i) {
        const double barH = h * (0.28 + 0.17 * i);
        const QRectF bar(box.left() + w * 0.18 + i * (barW + w * 0.07), box.bottom() - h * 0.16 - barH, barW, barH);
        p.fillRect(bar, i == 2 ? kGold : QColor(255, 255, 255, 230));
    }
    QPainterPath trend;
    trend.moveTo(box.left() + w * 0.14, box.top() + h * 0.52);
    trend.lineTo(box.left() + w * 0.45, box.top() + h * 0.36);
    trend.lineTo(box.left() + w * 0.62, box.top() + h * 0.44);
    trend.lineTo(box.left() + w * 0.86, box.top() + h * 0.18);
    p.setPen(QPen(kGold, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trend);
    p.restore();
}

QPainterPath textPath(const QString& text, const QFont& font, const QPointF& baseline)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

} // namespace

QColor CTallybarPainter::BandColor(quint32 b, quint32 c, int i)
{
    auto one = [&](int shift) {
        const int from = channel(b, shift);
        const int step = (from - channel(c, shift)) / 63; // toward zero
        return (from - i * step) & 0xFF;
    };
    return QColor(one(0), one(8), one(16));
}

QPixmap CTallybarPainter::Logo(bool vertical)
{
    QPixmap logo(kLogoSize);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawEmblem(p, QRectF(1, 1, 30, 30));

        QFont bold(QStringLiteral("DejaVu Sans"));
        bold.setPixelSize(19);
        bold.setBold(true);
        QFont light = bold;
        light.setBold(false);
        light.setItalic(true);
        const QPointF base(38, 23);
        const QPainterPath halv = textPath(QStringLiteral("Halv"), bold, base);
        const double afterHalv = halv.boundingRect().right() + 1;
        const QPainterPath dot = textPath(QStringLiteral("."), bold, QPointF(afterHalv, base.y()));
        const double afterDot = dot.boundingRect().right() + 2;
        const QPainterPath nyro = textPath(QStringLiteral("Nyro"), light, QPointF(afterDot, base.y()));

        // A soft dark rim keeps the white letters readable on light and
        // dark parts of the gradient alike.
        const QPainterPath all = halv.united(nyro);
        p.setPen(QPen(QColor(0, 0, 0, 110), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(all.translated(0.6, 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(halv);
        p.setBrush(QColor(226, 234, 250));
        p.drawPath(nyro);
        p.setBrush(kGold);
        p.drawPath(dot);
        p.setPen(QPen(QColor(0, 0, 0, 110), 1.4));
        p.setBrush(kGold);
        p.drawPath(dot);
    }
    if (!vertical)
        return logo;
    // Read from bottom to top along a vertical bar.
    return logo.transformed(QTransform().rotate(-90));
}

QIcon CTallybarPainter::WindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap image(size, size);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawEmblem(p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(image);
    }
    return icon;
}

void CTallybarPainter::DrawLogo(QPainter& p, const QPoint& at, bool vertical)
{
    p.drawPixmap(at, Logo(vertical));
}

void CTallybarPainter::PaintDocked(QPainter& p, const QRect& client, bool vertical, const TallybarSettings& s)
{
    QRect fill = client;
    if (vertical)
        fill.setRight(fill.right() + 6);
    else
        fill.setBottom(fill.bottom() + 6);
    p.fillRect(fill, TallybarSettings::ToColor(s.bkColor));
    if (s.showShading) {
        const int length = vertical ? client.height() : client.width();
        const int start = length - length / 2;
        const QRect half = vertical ? QRect(client.left(), client.top() + start, client.width(), length - start)
                                    : QRect(client.left() + start, client.top(), length - start, client.height());
        paintGradient(p, half, vertical, s.bkColor, s.capColor);
    }
    if (s.showLogo) {
        if (vertical)
            DrawLogo(p, QPoint(2, client.height() - 235), true);
        else
            DrawLogo(p, QPoint(client.width() - 235, 2), false);
    }
}

void CTallybarPainter::PaintFloating(QPainter& p, const QRect& client, const TallybarSettings& s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(client).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(panel, 12, 12);
    p.setClipPath(shape);

    // Body.
    QLinearGradient body(0, kHeaderHeight, 0, client.bottom());
    body.setColorAt(0, kFace);
    body.setColorAt(1, kFaceShade);
    p.fillRect(client, body);

    // Coloured top.
    const QRect header(client.left(), client.top(), client.width(), kHeaderHeight);
    p.fillRect(header, TallybarSettings::ToColor(s.bkColor));
    if (s.showShading)
        paintGradient(p, header, false, s.bkColor, s.capColor);
    QLinearGradient gloss(0, 0, 0, kHeaderHeight);
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 10));
    gloss.setColorAt(1, QColor(0, 0, 0, 30));
    p.fillRect(header, gloss);
    p.setPen(QPen(kFrameDark, 1));
    p.drawLine(QPointF(client.left(), kHeaderHeight + 0.5), QPointF(client.right() + 1, kHeaderHeight + 0.5));
    DrawLogo(p, QPoint(22, 6), false);

    // The well the toolbar sits in.
    const QRectF well(12.5, 51.5, 235, 195);
    p.setPen(QPen(QColor(160, 166, 178), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(well, 3, 3);

    p.setClipping(false);
    // Frame.
    p.setPen(QPen(kFrameDark, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawRoundedRect(panel.adjusted(1.5, 1.5, -1.5, -1.5), 11, 11);
    p.restore();
}

QPixmap CTallybarPainter::ToolbarImage(int image)
{
    QPixmap pm(kImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 48, 66);
    const QColor blue(38, 96, 196), green(34, 150, 70), red(200, 50, 44), paper(252, 252, 248);
    auto sheet = [&](const QRectF& r) {
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        p.drawRoundedRect(r, 1.5, 1.5);
    };
    switch (image) {
    case 1: { // workspaces: two windows
        for (int i = 0; i < 2; ++i) {
            const QRectF w(2.5 + i * 6, 3.5 + i * 6, 14, 12);
            sheet(w);
            p.fillRect(QRectF(w.left() + 0.5, w.top() + 0.5, w.width() - 1, 3), i ? blue : QColor(110, 130, 170));
        }
        break;
    }
    case 3: { // time and sales: a tape of trades
        sheet(QRectF(3.5, 2.5, 17, 20));
        for (int i = 0; i < 5; ++i) {
            const double y = 6.5 + i * 3.4;
            p.setPen(QPen(i % 2 ? red : green, 1.6));
            p.drawLine(QPointF(6, y), QPointF(11, y));
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(13, y), QPointF(18, y));
        }
        break;
    }
    case 4: { // help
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
    return pm;
}

QPixmap CTallybarPainter::FrameButtonImage(FrameGlyph glyph, FrameFace face)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor(255, 255, 255, 60);
    QColor ink = Qt::white;
    if (face == FrameFace::Focus)
        fill = glyph == FrameGlyph::Close ? QColor(214, 60, 48) : QColor(255, 255, 255, 120);
    else if (face == FrameFace::Pressed)
        fill = glyph == FrameGlyph::Close ? QColor(150, 30, 24) : QColor(0, 0, 0, 90);
    else if (face == FrameFace::Disabled)
        ink = QColor(255, 255, 255, 110);
    p.setPen(QPen(QColor(255, 255, 255, 150), 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 10, 10), 2, 2);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case FrameGlyph::Close:
        p.drawLine(QPointF(3.2, 3.2), QPointF(7.8, 7.8));
        p.drawLine(QPointF(7.8, 3.2), QPointF(3.2, 7.8));
        break;
    case FrameGlyph::Docked: // a bar against an edge
        p.drawLine(QPointF(2.8, 2.8), QPointF(8.2, 2.8));
        p.setPen(QPen(ink, 1.1));
        p.drawRect(QRectF(3.5, 4.8, 4, 3.4));
        break;
    case FrameGlyph::Minimize:
        p.drawLine(QPointF(3, 7.8), QPointF(8, 7.8));
        break;
    }
    return pm;
}
