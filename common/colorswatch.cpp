/*
 * Shows one colour and lets the user change it. The chooser's result goes through SetColor, which
 * repaints and emits colorChanged only when the value really differs.
 */
#include "common/colorswatch.h"

#include "platform/dialogs.h"

#include <QMouseEvent>
#include <QPainter>

CColorSwatch::CColorSwatch(QWidget* parent, std::uint32_t colorref) : QFrame(parent), m_color(colorref)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setMinimumSize(48, 20);
}

QColor CColorSwatch::ToQColor(std::uint32_t c)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::uint32_t CColorSwatch::ToColorRef(const QColor& color)
{
    return std::uint32_t(color.red()) | std::uint32_t(color.green()) << 8 | std::uint32_t(color.blue()) << 16;
}

void CColorSwatch::SetColor(std::uint32_t colorref)
{
    if (m_color == colorref)
        return;
    m_color = colorref;
    update();
    emit colorChanged(colorref);
}

bool CColorSwatch::OnPickColor()
{
    const auto chosen = halv::Dialogs::chooseColor(this, ToQColor(m_color));
    if (!chosen)
        return false;
    // Picking the same colour again still returns true, but emits nothing.
    SetColor(ToColorRef(*chosen));
    return true;
}

void CColorSwatch::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QFrame opens its own on the same widget; Qt
        // allows one at a time.
        QPainter painter(this);
        painter.fillRect(contentsRect(), ToQColor(m_color));
    }
    QFrame::paintEvent(event);
}

void CColorSwatch::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnPickColor();
}
