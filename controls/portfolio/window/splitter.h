#pragma once

// A bar in a gap between the portfolio window's panes: it shows the resize
// cursor, follows the mouse while dragged and says where it was let go.

#include <QWidget>

namespace halv::portfolio {

class CSplitter : public QWidget {
    Q_OBJECT
public:
    CSplitter(int id, Qt::Orientation orientation, QWidget* parent);

    Qt::Orientation Orientation() const { return m_orientation; }
    bool IsDragging() const { return m_dragging; }

signals:
    // The point in the parent's coordinates where the drag ended.
    void released(QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint Clamped(QPoint inParent) const;

    Qt::Orientation m_orientation;
    bool m_dragging = false;
    QRect m_rest;
};

} // namespace halv::portfolio
