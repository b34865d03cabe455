#pragma once

// A splitter of the depth window that keeps its first column's share of the
// width when it is resized; row heights stay as they are.

#include <QSplitter>

namespace halv::depth {

class CDepthSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CDepthSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace halv::depth
