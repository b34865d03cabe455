// Mouse and key events, passed on as signals with the desktop's button,
// shift and key codes.

#include "outside/chart2d/chart2d.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace halv {

using namespace chart2d;

// --- events

int CChart2D::ShiftState(Qt::KeyboardModifiers m)
{
    // The bits add up, so shift and control together give 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

namespace {

// Takes a set of buttons, so left and right held together give 3 and no button gives 0.
int ButtonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? kButtonLeft : 0) | (b & Qt::RightButton ? kButtonRight : 0)
           | (b & Qt::MiddleButton ? kButtonMiddle : 0);
}

// The desktop's virtual key code of a key: letters, digits and the blank are
// their own codes; the keys around them as the desktop numbers them.
int VirtualKey(int key)
{
    // Qt numbers these keys by their ASCII codes, with letters in upper case whatever the shift
    // state, so they pass through unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return key;
    // Function keys run on without gaps, from 112 for F1 to 135 for F24.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Semicolon: return 186;
    // Qt reports the shifted and the plain character as different keys; both get one code here.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    // Other keys below 0x100 keep Qt's number. The rest give 0, which keyPressEvent takes as a key
    // not to report.
    default: return key < 0x100 ? key : 0;
    }
}

} // namespace

void CChart2D::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A press names the one button that caused it, not the others already held.
    emit mouseDown(ButtonsOf(event->button()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A move is caused by no button, so button() would be empty here; buttons() gives all those
    // held during the move.
    emit mouseMove(ButtonsOf(event->buttons()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseUp(ButtonsOf(event->button()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::contextMenuEvent(QContextMenuEvent* event)
{
    // An accepted event is not passed on to the parent widget.
    event->accept();
}

void CChart2D::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKey(event->key());
    // A key without a code goes to the base class, which lets Qt offer it to the parent widget; a
    // reported key stops here.
    if (key != 0)
        emit keyDown(key, ShiftState(event->modifiers()));
    else
        QWidget::keyPressEvent(event);
}

} // namespace halv
