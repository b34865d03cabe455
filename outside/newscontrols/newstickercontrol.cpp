/*
 * Paints the headlines as one endless tape: each timer step moves an offset by two pixels, and
 * painting turns that offset into the place of the first copy. At a step every 40 ms, the tape
 * runs 50 pixels a second.
 */
#include "outside/newscontrols/newstickercontrol.h"

#include <QPainter>

NewsTickerControl::NewsTickerControl(QWidget* host) : HeadlineControl(host)
{
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(11);
    setFont(f);
    setMinimumHeight(24);
}

QString NewsTickerControl::TapeText() const
{
    QStringList texts = HeadlineTexts();
    if (texts.isEmpty())
        return QStringLiteral("Waiting for headlines...");
    // The bullet at the end makes the gap between two copies equal to the gap between two
    // headlines.
    return texts.join(QStringLiteral("   \u2022   ")) + QStringLiteral("   \u2022   ");
}

void NewsTickerControl::Step()
{
    if (HeadlineTexts().isEmpty())
        return;
    m_offset += 2;
    update();
}

void NewsTickerControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QColor(0xFF, 0xB0, 0x00));
    const QString tape = TapeText();
    const int width = fontMetrics().horizontalAdvance(tape);
    // A width of zero would break the remainder below and keep the loop from ending.
    if (HeadlineTexts().isEmpty() || width <= 0) {
        p.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, tape);
        return;
    }
    // The tape repeats so that the line is always full.
    int x = -(m_offset % width);
    for (; x < this->width(); x += width)
        p.drawText(QRect(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, tape);
}
