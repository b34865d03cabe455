/*
 * Scrolls made-up trades so that a speed and a smoothness can be judged before they are chosen.
 * Restart sets the timer and the shift, each timeout runs Step, and Step moves the offset and asks
 * for a repaint. The arithmetic is that of the tape in direction 2, with no queue behind it.
 */
#include "controls/ticker/pages/tickerpreview.h"

#include "controls/ticker/engine/tickerconstants.h"

#include <QPainter>

#include <algorithm>

namespace halv::ticker {

namespace {

USTick sample(const char* symbol, const char* size, const char* price)
{
    USTick tick;
    tick.symbol = QString::fromLatin1(symbol);
    tick.size = QString::fromLatin1(size);
    tick.price = QString::fromLatin1(price);
    tick.priceDirection = ticker::kUp;
    tick.time = QStringLiteral("14:12");
    return tick;
}

} // namespace

CTickerPreview::CTickerPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("preview"));
    setFixedHeight(kHeight);
    m_painter.SetLayout(TickerLayout::ForAppState(2));
    m_ticks = {sample("IBM", "1000", "124 1/2"), sample("WCOM", "3000", "56 3/4"), sample("AOL", "500", "56 1/2")};
    m_timer.setObjectName(QString::number(ticker::kPreviewTimer));
    connect(&m_timer, &QTimer::timeout, this, &CTickerPreview::Step);
}

void CTickerPreview::Restart(int timerInterval, int tickerShift)
{
    // At least 1, because Step divides by the shift. The offset is not reset, so the strip goes on
    // from where it stands.
    m_shift = std::max(1, tickerShift);
    m_timer.start(std::max(1, timerInterval));
}

void CTickerPreview::Step()
{
    // Only the first cells ever show: the samples stop growing there.
    if (int(m_ticks.size()) < kMaxSamples)
        m_ticks.push_back(sample("WCOM", "3000", "56 3/4"));
    if (m_steps > 0) {
        m_offset += m_shift;
    } else {
        // With a cell of 100 pixels and a shift of 4 this is 25, cut to 24 below: the offset
        // climbs from 0 to 96 and then starts again at 0.
        m_steps = m_painter.CellPixels() / m_shift;
        m_offset = 0;
    }
    m_steps = std::max(0, m_steps - 1);
    ++m_frames;
    update();
}

void CTickerPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Direction and colours are fixed here and do not follow the sheet's other pages.
    m_painter.Draw(painter, size(), m_ticks, m_offset, 2,
                   TickerColors::FromColorRefs(ticker::kDefaultBackColor, ticker::kDefaultSymbolColor,
                                               ticker::kDefaultVolumeColor, ticker::kDefaultUpColor,
                                               ticker::kDefaultDownColor));
}

} // namespace halv::ticker
