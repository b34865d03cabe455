/*
 * Places child widgets in wrapped rows and paints their grippers and a double line under each row.
 * Adding a band, a new header width and a resize all end in Layout, which rebuilds m_rows and
 * moves the children. paintEvent walks the same rows with the same step, so a change to the row
 * spacing must be made in both.
 */
#include "controls/optionchains/window/chainrebar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace halv::optionchains {

namespace {
constexpr int kRowGap = 3;
} // namespace

CChainReBar::CChainReBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void CChainReBar::InsertBand(QWidget* child, int width, int minChildHeight)
{
    child->setParent(this);
    // setParent hides the widget, so it has to be shown again.
    child->show();
    // A band is never narrower than its child needs: a toolbar keeps every button.
    m_bands.push_back({child, std::max(width, child->sizeHint().width()), minChildHeight, kGripperWidth});
    Layout();
}

void CChainReBar::SetLastBandHeaderWidth(int width)
{
    if (m_bands.empty())
        return;
    m_bands.back().headerWidth = std::max(0, width);
    Layout();
}

void CChainReBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CChainReBar::Layout()
{
    const std::vector<Row> before = m_rows;
    m_rows.clear();
    const int room = std::max(1, width());
    int x = 0;
    for (int i = 0; i < int(m_bands.size()); ++i) {
        const Band& b = m_bands[size_t(i)];
        const int need = b.headerWidth + b.width;
        // A band that does not fit starts a row, unless it would be alone.
        if (m_rows.empty() || (x > 0 && x + need > room)) {
            m_rows.push_back({i, i, 0});
            x = 0;
        }
        Row& row = m_rows.back();
        row.last = i;
        row.height = std::max({row.height, b.minHeight, b.child->sizeHint().height()});
        x += need;
    }
    int y = 0;
    for (const Row& row : m_rows) {
        int bx = 0;
        for (int i = row.first; i <= row.last; ++i) {
            const Band& b = m_bands[size_t(i)];
            // The last band fills the row: with room 300, a first band of 8 + 100 and a header of
            // 8, it gets 184. A band wider than the bar keeps its width and runs past the edge.
            const int w = i == row.last ? std::max(b.width, room - bx - b.headerWidth) : b.width;
            b.child->setGeometry(bx + b.headerWidth, y + 1, w, row.height);
            bx += b.headerWidth + w;
        }
        y += row.height + kRowGap;
    }
    update();
    const auto key = [](const std::vector<Row>& rows) {
        std::vector<int> k;
        for (const Row& r : rows)
            k.insert(k.end(), {r.first, r.last, r.height});
        return k;
    };
    // Sent last, so a slot reads finished rows. If it changes just the bar's height, the nested
    // Layout finds the same rows and sends nothing.
    if (key(before) != key(m_rows))
        emit heightChange();
}

void CChainReBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int y = 0;
    for (const Row& row : m_rows) {
        for (int i = row.first; i <= row.last; ++i) {
            const Band& b = m_bands[size_t(i)];
            if (b.headerWidth < kGripperWidth)
                continue;
            QStyleOption option;
            option.initFrom(this);
            option.rect = QRect(b.child->x() - b.headerWidth + 1, y + 2, kGripperWidth - 2, row.height - 2);
            option.state |= QStyle::State_Horizontal;
            style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
        }
        // With a row 24 high at 0, the child covers 1 to 24, the lines fall on 25 and 26, and the
        // next row starts at 27.
        y += row.height + kRowGap;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, y - 2, width(), y - 2);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, y - 1, width(), y - 1);
    }
}

} // namespace halv::optionchains
