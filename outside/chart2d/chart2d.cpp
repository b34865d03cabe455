// The chart's groups, series and labels by their indexes counted from 1,
// and the batching of repaints.

#include "outside/chart2d/chart2d.h"
#include "outside/chart2d/chart2dparts.h"

#include <algorithm>

// Quiet unless switched on, e.g. QT_LOGGING_RULES="halv.*=true".
HALV_LOG_CATEGORY(lcChart2D, "outside.chart2d")

namespace halv {

using namespace chart2d;

// Turns the 1-based first, skip and drawn count into a 0-based half-open range, with both ends
// clamped to the points in y so that loops over it can index y directly. With first 3, skip 2 and
// drawn 5, 20 points give [4, 9) and 6 points give [4, 6).
std::pair<int, int> CChart2D::Series::DrawnSpan() const
{
    const int size = int(y.size());
    const int begin = std::clamp(first - 1 + skip, 0, size);
    const int end = drawn < 0 ? size : std::clamp(begin + drawn, begin, size);
    return {begin, end};
}

CChart2D::CChart2D(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends move events only while a button is held, and mouseMove would
    // never report plain hovering.
    setMouseTracking(true);
    // Qt then does not clear the widget before a paint event, so painting has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    axis(Axis::Y2).shown = false;
}

CChart2D::~CChart2D() = default;

CChart2D::Group* CChart2D::group(int g)
{
    return g >= 1 && g <= kGroupCount ? &m_groups[g - 1] : nullptr;
}

const CChart2D::Group* CChart2D::group(int g) const
{
    return g >= 1 && g <= kGroupCount ? &m_groups[g - 1] : nullptr;
}

CChart2D::Series* CChart2D::series(int g, int s)
{
    Group* grp = group(g);
    if (grp && s >= 1 && s <= int(grp->series.size()))
        return &grp->series[size_t(s - 1)];
    // Only this overload, used by the setters, logs a bad index; the const one stays silent and
    // its callers answer with a default.
    qCWarning(lcChart2D) << "no series" << s << "in chart group" << g << "; change ignored";
    return nullptr;
}

const CChart2D::Series* CChart2D::series(int g, int s) const
{
    const Group* grp = group(g);
    return grp && s >= 1 && s <= int(grp->series.size()) ? &grp->series[size_t(s - 1)] : nullptr;
}

CChart2D::Label* CChart2D::label(int index)
{
    return index >= 1 && index <= int(m_labels.size()) ? &m_labels[size_t(index - 1)] : nullptr;
}

const CChart2D::Label* CChart2D::label(int index) const
{
    return index >= 1 && index <= int(m_labels.size()) ? &m_labels[size_t(index - 1)] : nullptr;
}

void CChart2D::changed()
{
    // Setters store their value before calling this, so a change skipped here still shows in the
    // repaint that ends the batch.
    if (!m_batch)
        update();
}

void CChart2D::SetBatchUpdate(bool on)
{
    // The batch is a flag and not a counter: nested holds do not add up, the first "off" ends them
    // all, and a second "off" repaints nothing.
    if (m_batch == on)
        return;
    m_batch = on;
    if (!on)
        update();
}

} // namespace halv
