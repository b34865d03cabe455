#pragma once

// Scrolling news: the latest headlines with their times, rolling upward
// through the window; put a symbol (1) to see only its news.

#include "outside/newscontrols/headlinecontrol.h"

class ScrollingNewsControl : public HeadlineControl {
    Q_OBJECT
public:
    explicit ScrollingNewsControl(QWidget* host);

protected:
    void Step() override;
    QSize PreferredHostSize() const override { return {480, 220}; }
    void paintEvent(QPaintEvent* event) override;

private:
    int LineHeight() const;
    int m_offset = 0;
};
