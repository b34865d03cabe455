#pragma once

// A colour swatch of the depth colour page: the swatch filled with its
// colour, which reports a click to its page instead of opening the chooser
// itself, so the page decides what the new colour applies to.

#include "common/colorswatch.h"

namespace halv::depth {

class CColorStatic : public CColorSwatch {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr, std::uint32_t colorref = 0);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace halv::depth
