#pragma once

// The news ticker: one line of headlines running right to left, amber on
// black, the newest joining at the end of the tape.

#include "outside/newscontrols/headlinecontrol.h"

class NewsTickerControl : public HeadlineControl {
    Q_OBJECT
public:
    explicit NewsTickerControl(QWidget* host);

    // The tape as it runs: every headline, separated by bullets.
    QString TapeText() const;

protected:
    void Step() override;
    QSize PreferredHostSize() const override { return {520, 34}; }
    void paintEvent(QPaintEvent* event) override;

private:
    int m_offset = 0; // pixels the tape has run
};
