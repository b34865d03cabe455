#include "custombutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace halv {

CCustomButton::CCustomButton(QWidget* parent, int id) : QPushButton(parent), m_id(id)
{
    if (id != 0)
        setObjectName(QString::number(id));
    // Moves without a pressed button must reach us to be passed on.
    setMouseTracking(true);
}

CCustomButton::~CCustomButton() = default;

bool CCustomButton::LoadButtonBitmaps(const QPixmap& normal, const QPixmap& focus,
                                      const QPixmap& selected, const QPixmap& disabled)
{
    m_normal = normal;
    m_focus = focus;
    m_selected = selected;
    m_disabled = disabled;
    update();
    return !m_normal.isNull();
}

bool CCustomButton::LoadButtonBitmaps(const QString& normal, const QString& focus,
                                      const QString& selected, const QString& disabled)
{
    auto load = [](const QString& name) { return name.isEmpty() ? QPixmap() : QPixmap(name); };
    return LoadButtonBitmaps(load(normal), load(focus), load(selected), load(disabled));
}

void CCustomButton::SizeToContent()
{
    if (!m_normal.isNull())
        resize(m_normal.deviceIndependentSize().toSize());
}

CCustomButton::Face CCustomButton::currentFace() const
{
    if (isDown() && !m_selected.isNull())
        return Face::Selected;
    if (hasFocus() && !m_focus.isNull())
        return Face::Focus;
    if (!isEnabled() && !m_disabled.isNull())
        return Face::Disabled;
    return Face::Normal;
}

QPixmap CCustomButton::bitmap(Face face) const
{
    switch (face) {
    case Face::Focus:
        return m_focus;
    case Face::Selected:
        return m_selected;
    case Face::Disabled:
        return m_disabled;
    case Face::Normal:
        break;
    }
    return m_normal;
}

void CCustomButton::paintEvent(QPaintEvent* event)
{
    if (m_normal.isNull()) {
        QPushButton::paintEvent(event); // no pictures: a plain button
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap(currentFace()));
}

void CCustomButton::updateCursor(const QPoint& pos)
{
    // The hand, and the focus, only while the focus is already among the
    // button's siblings: a button never pulls the focus out of another window.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() == parentWidget() && rect().contains(pos)) {
        setCursor(Qt::PointingHandCursor);
        setFocus(Qt::MouseFocusReason);
    } else {
        unsetCursor();
    }
}

void CCustomButton::enterEvent(QEnterEvent* event)
{
    updateCursor(event->position().toPoint());
    QPushButton::enterEvent(event);
}

void CCustomButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    updateCursor(pos);
    // The parent gets the button's own coordinates, as it always has.
    if (pos.x() != 1 && pos.y() != 0 && parentWidget()) {
        QMouseEvent forward(QEvent::MouseMove, event->position(), event->scenePosition(),
                            event->globalPosition(), event->button(), event->buttons(),
                            event->modifiers());
        QCoreApplication::sendEvent(parentWidget(), &forward);
    }
    QPushButton::mouseMoveEvent(event);
    event->accept(); // passed on above; no second copy through propagation
}

} // namespace halv
