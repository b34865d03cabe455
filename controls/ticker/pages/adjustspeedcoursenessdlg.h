#pragma once

// "Adjust Speed and Smoothness" of the ticker's settings: how many pixels a
// step moves and how many milliseconds apart the steps are, with a sample
// strip that moves as chosen.

#include "common/propertypage.h"
#include "controls/ticker/engine/tickerconstants.h"

class QSlider;

namespace halv::ticker {

class CTickerPreview;

class CAdjustSpeedCoursenessDlg : public PropertyPage {
    Q_OBJECT
public:
    explicit CAdjustSpeedCoursenessDlg(QWidget* parent = nullptr);
    ~CAdjustSpeedCoursenessDlg() override;

    int m_timerInterval = ticker::kDefaultTimerInterval;
    int m_tickerShift = ticker::kDefaultTickerShift;

    void OnInitPage() override;
    QSlider* Smoothness() const { return m_smoothness; }
    QSlider* Speed() const { return m_speed; }
    CTickerPreview* Preview() const { return m_preview; }

    // Speed position 1 to 100 <-> TimerInterval 100 to 1.
    static int IntervalForSpeed(int position) { return 101 - position; }

private:
    void TakePositions();

    QSlider* m_smoothness = nullptr; // 206
    QSlider* m_speed = nullptr;      // 207
    CTickerPreview* m_preview = nullptr;
};

} // namespace halv::ticker
