#pragma once

// The snap quote's grid: the grid control that first tells its parent of a
// right button release, for the context menu.

#include "outside/grid/gridctrl.h"

namespace halv::snapquote {

class CSpreadSheet : public CGridCtrl {
    Q_OBJECT
public:
    explicit CSpreadSheet(QWidget* parent = nullptr) : CGridCtrl(parent) {}

signals:
    void rightButtonUp(const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace halv::snapquote
