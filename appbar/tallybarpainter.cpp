/*
 * Paints the bar's docked and floating backgrounds and makes its logo, window icon, toolbar images
 * and frame buttons. Both backgrounds use a flat fill in the settings' background colour and, when
 * shading is on, lay a banded gradient toward the cap colour over it before the logo goes on top.
 * One routine draws the emblem for the logo and the window icon. Logo() renders its pixmap afresh
 * on every call, as nothing is cached here.
 */
#include "appbar/tallybarpainter.h"

#include "common/applicationimage.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

int channel(quint32 colorRef, int shift)
{
    // Red sits in the lowest byte: for 0x00C08040, shift 0 gives 64 for red, shift 8 gives 128 for
    // green and shift 16 gives 192 for blue.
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
    // Divided by one less than the band count: with 64 bands over 630 pixels each step is 10 long
    // and the last band starts at 630, the far edge, where the intersection below leaves nothing
    // of it.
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
    // Pen, brush and hint changes are undone at the end, since Logo() goes on drawing with the
    // same painter.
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
        // Sizes are fractions of the box so that the emblem scales: in a 30 by 30 box the bars are
        // 4.8 wide, 6.9 from one left edge to the next, and 8.4, 13.5 and 18.6 high.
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
        // Whole-number division drops the remainder, so the last band may stop short of the end
        // colour: 200 to 10 has step 3 and reaches 11 at i = 63. A difference under 63 gives step
        // 0, and that channel keeps its start value throughout.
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
        // The inner scope ends the painter before the pixmap is returned or rotated.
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
        // Each part starts just past the measured right edge of the one before, so the spacing
        // holds even when another font stands in for the named one.
        const double afterHalv = halv.boundingRect().right() + 1;
        const QPainterPath dot = textPath(QStringLiteral("."), bold, QPointF(afterHalv, base.y()));
        const double afterDot = dot.boundingRect().right() + 2;
        const QPainterPath nyro = textPath(QStringLiteral("Nyro"), light, QPointF(afterDot, base.y()));

        // A soft dark rim keeps the white letters readable on light and
        // dark parts of the gradient alike.
        const QPainterPath all = halv.united(nyro);
        p.setPen(QPen(QColor(0, 0, 0, 110), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Drawn first and shifted slightly down and right; the fills that follow cover its inner
        // part and leave a rim around the letters.
        p.drawPath(all.translated(0.6, 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(halv);
        p.setBrush(QColor(226, 234, 250));
        p.drawPath(nyro);
        p.setBrush(kGold);
        p.drawPath(dot);
        // The dot was left out of the joined outline above, so it gets a thinner rim of its own.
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
    // Grown by 6 pixels across the bar's thickness, to the right when vertical and downward
    // otherwise; the shading below keeps to the client area.
    QRect fill = client;
    if (vertical)
        fill.setRight(fill.right() + 6);
    else
        fill.setBottom(fill.bottom() + 6);
    p.fillRect(fill, TallybarSettings::ToColor(s.bkColor));
    if (s.showShading) {
        const int length = vertical ? client.height() : client.width();
        // Only the far half is shaded, and an odd length gives the extra pixel to the plain half:
        // for 801 the shading starts at 401 and is 400 long. The gradient begins in the background
        // colour, so the join does not show.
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
    // Keeps the square fills that follow inside the rounded corners.
    p.setClipPath(shape);

    // Body.
    QLinearGradient body(0, kHeaderHeight, 0, client.bottom());
    body.setColorAt(0, kFace);
    body.setColorAt(1, kFaceShade);
    p.fillRect(client, body);

    // Coloured top.
    const QRect header(client.left(), client.top(), client.width(), kHeaderHeight);
    p.fillRect(header, TallybarSettings::ToColor(s.bkColor));
    // Unlike on the docked bar, the shading covers the full header and runs left to right.
    if (s.showShading)
        paintGradient(p, header, false, s.bkColor, s.capColor);
    QLinearGradient gloss(0, 0, 0, kHeaderHeight);
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 10));
    gloss.setColorAt(1, QColor(0, 0, 0, 30));
    p.fillRect(header, gloss);
    p.setPen(QPen(kFrameDark, 1));
    // QRect::right() is left + width - 1, so one is added to reach the true edge; the half pixel
    // centres the line on a pixel row.
    p.drawLine(QPointF(client.left(), kHeaderHeight + 0.5), QPointF(client.right() + 1, kHeaderHeight + 0.5));
    DrawLogo(p, QPoint(22, 6), false);

    // The well the toolbar sits in.
    const QRectF well(12.5, 51.5, 235, 195);
    p.setPen(QPen(QColor(160, 166, 178), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(well, 3, 3);

    // Clipping ends here, or it would cut off the outer half of the frame's stroke.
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
    halv::DrawApplicationImage(p, image);
    return pm;
}

QPixmap CTallybarPainter::FrameButtonImage(FrameGlyph glyph, FrameFace face)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // These defaults serve the normal face. Focus and Pressed change only the fill, with red
    // reserved for Close, and Disabled dims only the ink.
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
