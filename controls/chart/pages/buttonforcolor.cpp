/*
 * Paints a colour swatch as a button and turns mouse and keyboard input into clicked(). Press and
 * focus state go through CurrentLook and LookFor, and paintEvent draws a sunken edge only for the
 * Pressed look. A click by itself leaves the colour alone: Pick runs the dialog and stores the
 * result, and the receiver of clicked() has to call it.
 */
#include "controls/chart/pages/buttonforcolor.h"

#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace halv::chart {

CButtonForColor::CButtonForColor(QWidget* parent, std::uint32_t colorref) : CColorSwatch(parent, colorref)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::NoFrame);
    setMinimumSize(40, 20);
}

// Nothing means that this pair of state and action needs no drawing. The action matters only for
// None and Selected: Selected gives Pressed with DrawEntire but Nothing with SelectChange.
CButtonForColor::Look CButtonForColor::LookFor(ItemState state, ItemAction action)
{
    switch (state) {
    case ItemState::None:
        return action == ItemAction::DrawEntire ? Look::Flat : Look::Nothing;
    case ItemState::Selected:
        return action == ItemAction::SelectChange ? Look::Nothing : Look::Pressed;
    case ItemState::Focused:
    case ItemState::NoAccelNoFocusRectFocused:
        return Look::Pressed;
    case ItemState::Default:
    case ItemState::NoAccelNoFocusRect:
        return Look::Flat;
    case ItemState::Other:
        break;
    }
    return Look::Nothing;
}

CButtonForColor::Look CButtonForColor::CurrentLook() const
{
    // A held button counts before focus.
    const ItemState state = m_down ? ItemState::Selected : hasFocus() ? ItemState::Focused : ItemState::None;
    return LookFor(state, ItemAction::DrawEntire);
}

bool CButtonForColor::Pick()
{
    // The dialog always opens full size: the platform's displays are never
    // 8 bits per pixel or fewer.
    const auto chosen = Dialogs::chooseColor(this, ToQColor(Color()), CC_SOLIDCOLOR);
    // Without a chosen colour the swatch keeps its old one, and false tells the caller to skip its
    // own update.
    if (!chosen)
        return false;
    SetColor(ToColorRef(*chosen));
    return true;
}

void CButtonForColor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, ToQColor(Color()));
    if (CurrentLook() != Look::Pressed)
        return;
    const QPalette& pal = palette();
    for (int i = 0; i < 2; ++i) {
        // Two nested rings, the second one pixel further in; dark top and left edges with light
        // bottom and right ones look sunken.
        const QRect e = r.adjusted(i, i, -i - 1, -i - 1);
        painter.setPen(pal.color(i == 0 ? QPalette::Dark : QPalette::Mid));
        painter.drawLine(e.topLeft(), e.topRight());
        painter.drawLine(e.topLeft(), e.bottomLeft());
        painter.setPen(pal.color(i == 0 ? QPalette::Light : QPalette::Midlight));
        painter.drawLine(e.bottomLeft(), e.bottomRight());
        painter.drawLine(e.topRight(), e.bottomRight());
    }
}

void CButtonForColor::enterEvent(QEnterEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    CColorSwatch::enterEvent(event);
}

void CButtonForColor::focusInEvent(QFocusEvent* event)
{
    CColorSwatch::focusInEvent(event);
    // The look depends on hasFocus(), so a focus change needs a repaint.
    update();
}

void CButtonForColor::focusOutEvent(QFocusEvent* event)
{
    CColorSwatch::focusOutEvent(event);
    update();
}

void CButtonForColor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return CColorSwatch::mousePressEvent(event);
    m_down = true;
    update();
}

void CButtonForColor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_down)
        return CColorSwatch::mouseReleaseEvent(event);
    m_down = false;
    update();
    // Letting go outside the button cancels the click. m_down is cleared before the signal, so the
    // button is not held down while a slot runs a dialog.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void CButtonForColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is a click, not the swatch's own chooser.
    mousePressEvent(event);
}

void CButtonForColor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    CColorSwatch::keyPressEvent(event);
}

} // namespace halv::chart
