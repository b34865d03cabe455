#pragma once

// The trendline sample of the "Upper Studies" page: the background colour
// with one solid line of the kind's colour and width across the middle.

#include <QWidget>

#include <cstdint>

namespace halv::chart {

class CLinePictureCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CLinePictureCtrl(QWidget* parent = nullptr);

    void SetBackground(std::uint32_t colorref);
    void SetLine(std::uint32_t colorref, int width);
    std::uint32_t Background() const { return m_background; }
    std::uint32_t LineColor() const { return m_line; }
    int LineWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_background = 0xFFFFFF;
    std::uint32_t m_line = 0;
    int m_width = 1;
};

} // namespace halv::chart
