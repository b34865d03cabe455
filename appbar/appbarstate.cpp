/*
 * Converts the docking state between its named members and the stored record. One ordered list of
 * member pointers drives both directions, so writing and reading cannot disagree on the layout.
 * The other helpers pick the thickness member for an edge number and turn the float corners into a
 * QRect and back.
 */
#include "appbar/appbarstate.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// 48 / 4 = 12, which must match the list in fields(): a shorter list would leave null pointers at
// the end.
constexpr int kFields = AppBarState::kSize / 4;

std::array<std::int32_t*, kFields> fields(AppBarState& s)
{
    // The order is the byte layout: edge, at index 1, fills bytes 4 to 7.
    return {&s.size,          &s.edge,          &s.autoHide,       &s.alwaysOnTop,
            &s.thicknessLeft, &s.thicknessTop,  &s.thicknessRight, &s.thicknessBottom,
            &s.floatLeft,     &s.floatTop,      &s.floatRight,     &s.floatBottom};
}

} // namespace

int AppBarState::thickness(int edgeIndex) const
{
    switch (edgeIndex) {
    case 0: return thicknessLeft;
    case 1: return thicknessTop;
    case 2: return thicknessRight;
    case 3: return thicknessBottom;
    default: return 0;
    }
}

void AppBarState::setThickness(int edgeIndex, int pixels)
{
    switch (edgeIndex) {
    case 0: thicknessLeft = pixels; break;
    case 1: thicknessTop = pixels; break;
    case 2: thicknessRight = pixels; break;
    case 3: thicknessBottom = pixels; break;
    default: break;
    }
}

QRect AppBarState::floatRect() const
{
    return QRect(QPoint(floatLeft, floatTop), QSize(floatRight - floatLeft, floatBottom - floatTop));
}

void AppBarState::setFloatRect(const QRect& rect)
{
    floatLeft = rect.left();
    floatTop = rect.top();
    // QRect::right() is one less than left + width, so the sum keeps the edge exclusive: left 100,
    // width 262 stores 362.
    floatRight = rect.left() + rect.width();
    floatBottom = rect.top() + rect.height();
}

QByteArray AppBarState::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    auto self = *this;
    const auto all = fields(self);
    for (int i = 0; i < kFields; ++i)
        qToLittleEndian<std::int32_t>(*all[i], bytes.data() + 4 * i);
    return bytes;
}

void AppBarState::overlay(const QByteArray& data)
{
    // Starting from the current bytes keeps whatever short data does not reach: 8 bytes replace
    // only size and edge.
    QByteArray bytes = toBytes();
    std::copy_n(data.constData(), std::min<qsizetype>(data.size(), kSize), bytes.data());
    const auto all = fields(*this);
    for (int i = 0; i < kFields; ++i)
        *all[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
}

bool AppBarState::isStoredEdge(int edge)
{
    return edge == ABE_FLOAT || (edge >= 0 && edge <= 3);
}
