/*
 * Draws the trendline sample and schedules a repaint whenever its background, line colour or width
 * is set.
 */
#include "controls/chart/pages/linepicturectrl.h"

#include "common/colorswatch.h"

#include <QPainter>

namespace halv::chart {

CLinePictureCtrl::CLinePictureCtrl(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(80, 24);
}

void CLinePictureCtrl::SetBackground(std::uint32_t colorref)
{
    m_background = colorref;
    update();
}

void CLinePictureCtrl::SetLine(std::uint32_t colorref, int width)
{
    m_line = colorref;
    m_width = width;
    update();
}

void CLinePictureCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), CColorSwatch::ToQColor(m_background));
    // Qt draws a pen of width 0 one pixel wide, so 0 still gives a visible line.
    QPen pen(CColorSwatch::ToQColor(m_line), m_width, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    const int y = height() / 2;
    painter.drawLine(0, y, width(), y);
}

} // namespace halv::chart
