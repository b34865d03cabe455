// The text labels: their text, colours, and what each is attached to (a
// pixel, a data position or a series point).

#include "outside/chart2d/chart2d.h"
#include "outside/chart2d/chart2dparts.h"

#include <QFontMetrics>

#include <cmath>

namespace halv {

using namespace chart2d;
using namespace chart2dparts;

// --- labels

int CChart2D::AddLabel()
{
    // Labels are numbered from one, so the new size returned below is also the new label's index.
    // The label copies the chart's colours as they are now, and a later SetBackgroundColor or
    // SetForegroundColor leaves it as it is.
    m_labels.emplace_back();
    m_labels.back().background = m_background;
    m_labels.back().color = m_foreground;
    changed();
    return int(m_labels.size());
}

void CChart2D::RemoveLabel(int index)
{
    if (label(index)) {
        // The labels behind the removed one move down by one: after removing label 2, the former
        // label 3 answers to index 2. An index a caller still holds may then name another label.
        m_labels.erase(m_labels.begin() + (index - 1));
        changed();
    }
}

void CChart2D::SetLabelText(int index, const QString& text)
{
    if (Label* l = label(index)) {
        l->text = text;
        changed();
    }
}

QString CChart2D::LabelText(int index) const
{
    const Label* l = label(index);
    return l ? l->text : QString();
}

void CChart2D::SetLabelColors(int index, const QColor& background, const QColor& text)
{
    if (Label* l = label(index)) {
        l->background = background;
        l->color = text;
        changed();
    }
}

void CChart2D::SetLabelVisible(int index, bool visible)
{
    if (Label* l = label(index)) {
        l->visible = visible;
        changed();
    }
}

bool CChart2D::IsLabelVisible(int index) const
{
    const Label* l = label(index);
    return l && l->visible;
}

void CChart2D::AttachLabelToPixel(int index, int x, int y)
{
    if (Label* l = label(index)) {
        l->attach = Label::Attach::Pixel;
        l->x = x;
        l->y = y;
        changed();
    }
}

void CChart2D::AttachLabelToData(int index, int g, double x, double y)
{
    // An unknown group leaves the old attachment in place.
    if (Label* l = label(index); l && group(g)) {
        l->attach = Label::Attach::Data;
        l->group = g;
        l->x = x;
        l->y = y;
        changed();
    }
}

void CChart2D::AttachLabelToPoint(int index, int g, int s, int point)
{
    // Only the group is checked here. The series and point are stored as given and looked up at
    // each layout; while PointPixel cannot resolve them, the label has an empty rectangle and is
    // not painted.
    if (Label* l = label(index); l && group(g)) {
        l->attach = Label::Attach::Point;
        l->group = g;
        l->series = s;
        l->point = point;
        changed();
    }
}

void CChart2D::SetLabelAnchor(int index, int anchor)
{
    if (Label* l = label(index)) {
        l->anchor = anchor;
        changed();
    }
}

QRect CChart2D::LabelRect(int index) const
{
    const Label* l = label(index);
    // The layout is that of the widget's present size; Render lays labels out for its own target,
    // where they may sit elsewhere.
    return l && l->visible ? LabelRectFor(GeometryFor(size()), *l) : QRect();
}

QRect CChart2D::LabelRectFor(const Geometry& g, const Label& l) const
{
    // For a pixel attachment these are already the final position. The other two kinds replace
    // them below.
    double px = l.x, py = l.y;
    if (l.attach == Label::Attach::Data) {
        if (IsHole(l.group, l.x) || IsHole(l.group, l.y))
            return {};
        px = g.PixelX(l.x);
        py = g.PixelY(l.y);
    } else if (l.attach == Label::Attach::Point && !PointPixel(g, l.group, l.series, l.point, px, py)) {
        return {};
    }
    const QFontMetrics fm(font());
    // The wide box lets the text keep its own line breaks. The padding of 3 and 2 pixels must
    // match the inset that PaintLabels takes off before drawing the text.
    QRect r = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, l.text).adjusted(-3, -2, 3, 2);
    r.moveTopLeft(QPoint(0, 0));
    const int gap = 6;
    const int x = int(std::lround(px)), y = int(std::lround(py));
    // The anchor is tested bit by bit, and east wins over west if both are set. With x = 100 and a
    // width of 40, east puts the left edge at 106, west the right edge at 94, and neither bit the
    // left edge at 80.
    if (l.anchor & kAnchorEast)
        r.moveLeft(x + gap);
    else if (l.anchor & kAnchorWest)
        r.moveRight(x - gap);
    else
        r.moveLeft(x - r.width() / 2);
    if (l.anchor & kAnchorNorth)
        r.moveBottom(y - gap);
    else if (l.anchor & kAnchorSouth)
        r.moveTop(y + gap);
    else
        r.moveTop(y - r.height() / 2);
    return r;
}

} // namespace halv
