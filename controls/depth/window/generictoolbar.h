#pragma once

// A flat command bar of the depth window: 16 x 15 buttons with tool tips.

#include <QToolBar>

namespace halv::depth {

class CGenericToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit CGenericToolbar(const QString& title, QWidget* parent = nullptr);
};

} // namespace halv::depth
