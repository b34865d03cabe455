#pragma once

// The speed page's sample strip: three sample trades moving in by one cell
// at the speed and smoothness being chosen.

#include "controls/ticker/draw/tickerpainter.h"

#include <QTimer>
#include <QWidget>

namespace halv::ticker {

class CTickerPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr int kMaxSamples = 30;

    explicit CTickerPreview(QWidget* parent = nullptr);

    // Restarts the timer with the interval; the shift takes effect at once.
    void Restart(int timerInterval, int tickerShift);
    void Stop() { m_timer.stop(); }
    bool IsRunning() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    int Offset() const { return m_offset; }
    int Frames() const { return m_frames; }
    // One timer tick.
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTickerPainter m_painter;
    std::deque<USTick> m_ticks;
    QTimer m_timer;
    int m_shift = 4;
    int m_offset = 0;
    int m_steps = 0;
    int m_frames = 0; // steps drawn
};

} // namespace halv::ticker
