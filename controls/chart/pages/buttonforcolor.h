#pragma once

// A colour button of the chart's settings pages: the swatch's colour fills
// its face, flat at rest and sunken while pressed or focused; the mouse over
// it gives it the focus, and a click asks for a new colour.

#include "common/colorswatch.h"

namespace halv::chart {

class CButtonForColor : public CColorSwatch {
    Q_OBJECT
public:
    // What the button is drawn for: its state and why it is drawn.
    enum class ItemState { None, Selected, Focused, Default, NoAccelNoFocusRect, NoAccelNoFocusRectFocused, Other };
    enum class ItemAction { DrawEntire, SelectChange, FocusChange };
    enum class Look { Nothing, Flat, Pressed };
    static Look LookFor(ItemState state, ItemAction action);

    explicit CButtonForColor(QWidget* parent = nullptr, std::uint32_t colorref = 0);

    Look CurrentLook() const;
    // The colour dialog (solid colours) on the button's colour; true when one was taken.
    bool Pick();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_down = false;
};

} // namespace halv::chart
