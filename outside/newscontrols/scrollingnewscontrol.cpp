/*
 * Paints headlines as a dark list of times and texts that creeps upward one pixel at a time. Step
 * moves the offset and asks for a repaint, and paintEvent turns that offset into row positions.
 * Both take the total height from LineHeight and the headline count, and they must agree on it for
 * the roll to join up.
 */
#include "outside/newscontrols/scrollingnewscontrol.h"

#include <QPainter>

ScrollingNewsControl::ScrollingNewsControl(QWidget* host) : HeadlineControl(host)
{
    // Qt no longer clears the background first, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 80);
}

int ScrollingNewsControl::LineHeight() const
{
    return fontMetrics().height() + 6;
}

void ScrollingNewsControl::Step()
{
    // Rolls only when there is more news than the window holds.
    const int total = int(Headlines().size()) * LineHeight();
    if (total <= height())
        return;
    m_offset = (m_offset + 1) % total;
    update();
}

void ScrollingNewsControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x00, 0x00, 0x50));
    const int line = LineHeight();
    const auto& all = Headlines();
    if (all.empty()) {
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawText(rect(), Qt::AlignCenter,
                   Symbol().isEmpty() ? QStringLiteral("Waiting for headlines...")
                                      : QStringLiteral("Waiting for headlines on %1...").arg(Symbol()));
        return;
    }
    const int total = int(all.size()) * line;
    const bool rolling = total > height();
    // Newest first; a rolling list repeats below itself.
    int y = -m_offset;
    // With ten lines of 20 pixels the offset runs from 0 to 199; at 199 the second pass starts at
    // y 1, so the wrap to 0 shows no jump.
    for (int pass = 0; pass < (rolling ? 2 : 1); ++pass) {
        for (auto it = all.rbegin(); it != all.rend(); ++it, y += line) {
            if (y + line < 0 || y > height())
                continue;
            const QString time = QString::fromStdString(it->timeOfDay());
            p.setPen(QColor(0xFF, 0xFF, 0x80));
            p.drawText(QRect(6, y, 70, line), Qt::AlignVCenter | Qt::AlignLeft, time);
            p.setPen(Qt::white);
            p.drawText(QRect(80, y, width() - 86, line), Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(DisplayText(*it), Qt::ElideRight, width() - 86));
        }
    }
}
