/*
 * Turns a left-button drag on a thin child widget into one point reported in the parent's
 * coordinates. The press stores the resting geometry, moves shift the bar along one axis, and the
 * release emits the end point; no pane is resized here, so the layout is up to whoever listens.
 * Moves and release both go through Clamped, so the bar and the reported point obey the same
 * limits.
 */
#include "controls/portfolio/window/splitter.h"

#include "controls/portfolio/engine/panegeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace halv::portfolio {

CSplitter::CSplitter(int id, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation)
{
    setObjectName(QString::number(id));
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

QPoint CSplitter::Clamped(QPoint p) const
{
    // The desktop may not let a program confine the pointer: the bar keeps
    // to the same band instead.
    const QSize area = parentWidget()->size();
    if (m_orientation == Qt::Vertical)
        p.setX(PaneGeometry::ClampVertical(p.x(), area.width()));
    else
        p.setY(PaneGeometry::ClampHorizontal(p.y(), area.height()));
    return p;
}

void CSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // A drag changes one coordinate and takes the other from this rectangle, so the bar stays in
    // line with its gap.
    m_rest = geometry();
    raise();
}

void CSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint at = Clamped(mapToParent(event->position().toPoint()));
    if (m_orientation == Qt::Vertical)
        move(at.x(), m_rest.top());
    else
        setGeometry(m_rest.left(), at.y(), m_rest.width(), 4);
}

void CSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the signal, so a slot that asks IsDragging() already gets false.
    m_dragging = false;
    emit released(Clamped(mapToParent(event->position().toPoint())));
}

void CSplitter::paintEvent(QPaintEvent*)
{
    // Transparent at rest; a dragged bar shows where it goes.
    if (!m_dragging)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
}

} // namespace halv::portfolio
