/*
 * Runs the placing and deleting of trendlines by mouse as a small state machine whose single
 * number encodes both the kind and the click awaited. Start or StartDelete picks the mode, Click
 * advances it and returns the next prompt, and Move reshapes the unfinished line between clicks.
 * The first click creates the line in the lists, so it exists there before it is finished and
 * Cancel has to take it out again. An empty text from Click means that the click had no effect.
 */
#include "controls/chart/window/trendplacement.h"

#include "controls/chart/panes/basetrend.h"
#include "controls/chart/panes/trendlists.h"
#include "controls/chart/panes/trendsurface.h"

#include <cmath>

namespace halv::chart {

namespace {

constexpr char kCancel[] = " (Right click to cancel)";

// Per kind: its first state and the prompts after each click, the last
// one being the kind's first prompt again.
struct KindStates {
    int first;
    const char* begin;
    // A nullptr in the second place marks a kind with two clicks; this is what the click count is
    // derived from.
    std::array<const char*, 2> next; // after the first click, and (three clicks) after the second
};

// A kind owns as many consecutive states as it has clicks: horizontal 1 and 2, parallel 5 to 7,
// pitchfork 8 to 10. The rows must be in kind order with rising first states, as the kind is the
// row index and KindOf searches from the end.
constexpr std::array<KindStates, 7> kKinds = {{
    {1, "Click on the beginning point of the new horizontal trendline",
     {"Click on the end point of the new horizontal trendline", nullptr}},
    {3, "Click on the beginning point of the new sloping trendline",
     {"Click on the end point of the new sloping trendline", nullptr}},
    {5, "Click on the beginning point of the new parallel trendline",
     {"Click on the end point of the new parallel trendline",
      "Click to set a second line of the new parallel trendline"}},
    {8, "Click on the 1st point of the new Andrew's pitchfork trendline",
     {"Click on the 2nd point of the new pitchfork trendline",
      "Move the mouse to the left and click on the 3rd point of the new pitchfork trendline"}},
    {11, "Click on the 1st point of the new Fibonacci Fan trendline",
     {"Click on the end point of the new Fibonacci Fan trendline", nullptr}},
    {13, "Click on the beginning point of the new Fibonacci Retracements trendline",
     {"Click on the end point of the new Fibonacci Retracements trendline", nullptr}},
    {15, "Click on the 1st point of the new speed resistance trendline",
     {"Click on the end point of the new trendline", nullptr}},
}};

// After the last click the kinds prompt for a new one, some in other words.
constexpr std::array<const char*, 7> kAgain = {
    "Click on the beginning point of the new horizontal trendline",
    "Click on the beginning point of the new sloping trendline",
    "Click on the beginning point of the new parallel trendline",
    "Click on the beginning point of the new Andrew's pitchfork trendline",
    "Click on the beginning point of the new Fibonacci Fan trendline",
    "Click on the beginning point of the new Fibonacci Retracements trendline",
    "Click on the beginning point of the new speed resistance trendline",
};

constexpr char kDeletePrompt[] = "Click on a trendline to delete";

QString Prompt(const char* text)
{
    return QString::fromLatin1(text) + QLatin1String(kCancel);
}

// The kind of a placement state and the click it waits for (0 first).
bool KindOf(int state, int& kind, int& click)
{
    // The last row whose first state is not above the state owns it: state 9 skips the rows from
    // 15, 13 and 11 and stops at 8, giving kind 3 and click 1.
    for (int k = 6; k >= 0; --k)
        if (state >= kKinds[size_t(k)].first) {
            const int clicks = kKinds[size_t(k)].next[1] ? 3 : 2;
            click = state - kKinds[size_t(k)].first;
            kind = k;
            // Fails for a state past the last row's clicks, such as 17.
            return click < clicks;
        }
    return false;
}

} // namespace

CTrendPlacement::CTrendPlacement(CTrendLists& lists, CTrendSurface& surface) : m_lists(lists), m_surface(surface) {}

// kind is used as an index unchecked; Start checks it first.
QString CTrendPlacement::FirstPrompt(int kind)
{
    return Prompt(kKinds[size_t(kind)].begin);
}

// True only once the first click has created a line: state 5 awaits the first click and gives
// false, 6 and 7 give true.
bool CTrendPlacement::IsPlacing() const
{
    int kind = 0, click = 0;
    return m_state != kIdle && m_state != kDelete && KindOf(m_state, kind, click) && click > 0;
}

QString CTrendPlacement::Start(int kind)
{
    // Rejected before Cancel, so an invalid kind leaves a running placement alone.
    if (kind < 0 || kind >= CBaseTrend::kKinds)
        return {};
    Cancel();
    m_state = kKinds[size_t(kind)].first;
    return FirstPrompt(kind);
}

QString CTrendPlacement::StartDelete()
{
    Cancel();
    m_state = kDelete;
    return Prompt(kDeletePrompt);
}

QString CTrendPlacement::Click(int bar, double price, int px, int py)
{
    if (m_state == kDelete) {
        int distance = -1;
        CBaseTrend* found = m_lists.FindNearest(px, py, distance);
        // Too far from a line: delete mode stays on and nothing is asked.
        if (!found || distance < 0 || distance > kDeleteDistance)
            return {};
        m_current = found;
        // Without m_confirm the answer counts as no, and the line stays.
        const bool yes = m_confirm && m_confirm(*found);
        m_current = nullptr;
        if (yes) {
            m_lists.Remove(found);
            // With no line left there is nothing more to delete, so the mode ends by itself.
            if (m_lists.GetCount() == 0) {
                m_state = kIdle;
                return QStringLiteral("Ready");
            }
        } else {
            m_surface.Hold();
            found->SetHighlight(m_surface, false);
            m_surface.Release();
        }
        return Prompt(kDeletePrompt);
    }
    int kind = 0, click = 0;
    if (!KindOf(m_state, kind, click))
        return {};
    const KindStates& k = kKinds[size_t(kind)];
    const int clicks = k.next[1] ? 3 : 2;
    if (click == 0) {
        // With a first bar of 100 and 50 bars, a horizontal line may start at 101 to 150, the
        // other kinds at 100 to 150.
        const int lowest = kind == CBaseTrend::Horizontal ? 1 : 0;
        if (bar < m_surface.FirstBar() + lowest || bar > m_surface.FirstBar() + m_surface.BarCount())
            return {};
        const KindStyle& style = m_styles[size_t(kind)];
        m_current = m_lists.Create(kind, bar, price, style.color, style.extendable);
        if (!m_current)
            return {};
        // Advances only after the line was created; a failed Create leaves the state waiting for
        // the first click.
        ++m_state;
        return Prompt(k.next[0]);
    }
    if (click + 1 < clicks) {
        ++m_state;
        return Prompt(k.next[size_t(click)]);
    }
    // The last click: the trendline keeps what the mouse gave it.
    if (m_current) {
        m_surface.Hold();
        m_current->SetHighlight(m_surface, false);
        // The chosen width is set only now, when the line is finished. The position of this click
        // is not used, since Move has already set the end.
        m_current->SetWidth(m_styles[size_t(kind)].width);
        m_current->Draw(m_surface);
        m_surface.Release();
    }
    m_current = nullptr;
    // Back to the same kind's first click, so another line can follow without a new Start.
    m_state = k.first;
    return Prompt(kAgain[size_t(kind)]);
}

void CTrendPlacement::Move(double x, double y, int m)
{
    if (!IsPlacing() || !m_current)
        return;
    int kind = 0, click = 0;
    KindOf(m_state, kind, click);
    const int f = m_surface.FirstVisible();
    const int xr = int(x + 0.5);
    // Nearest whole bar, at least 1: f = 100, x = 7.3 and m = 2 give bar 105, while the mouse
    // itself is at 105.3.
    const int b = std::max(1, f + xr - m);
    int start = 0, end = 0;
    m_current->GetAnchorBars(start, end);
    const double startPrice = m_current->GetPrice();
    if (kind == CBaseTrend::Parallel && click == 2) {
        // The price distance of the mouse from the first line; a first line
        // still on one bar counts as flat.
        const double slope = end != start ? (m_current->GetEndPrice() - startPrice) / (end - start) : 0.0;
        // Uses the unrounded position. With a first line from bar 100 at 50 to bar 110 at 60, a
        // mouse at 105.3 and price 58 gives 58 - 50 - 5.3 = 2.7.
        m_current->SetParallelOffset(y - startPrice - (f + x - m - start) * slope);
    } else if (kind == CBaseTrend::Pitchfork && click == 2) {
        const double middle = (start + end) / 2.0;
        const double middlePrice = (startPrice + m_current->GetEndPrice()) / 2;
        // The third point must lie left of the middle of the first two: with bars 100 and 110, bar
        // 105 and beyond are ignored.
        if (b >= middle)
            return;
        const double span = x - xr + b - middle;
        m_current->SetPivot(b, span != 0 ? middlePrice + (b - middle) * (y - middlePrice) / span : middlePrice);
    } else {
        // The end may not fall on the start bar. A horizontal line has no end price to follow, so
        // an unchanged bar needs no redraw.
        if (b == start || (kind == CBaseTrend::Horizontal && b == end))
            return;
        m_current->SetEndBar(b);
        if (kind != CBaseTrend::Horizontal) {
            const double span = x - xr + b - start;
            // The mouse lies between bars, so the price is carried along the line to the whole
            // bar: from bar 100 at 50 with the mouse at 105.3 and 55.3, bar 105 gets 50 + 5.3 * 5
            // / 5.3 = 55.
            m_current->SetEndPrice(span != 0 ? startPrice + (y - startPrice) * (b - start) / span : y);
        }
    }
    m_surface.Hold();
    m_current->Draw(m_surface);
    m_surface.Release();
}

QString CTrendPlacement::Cancel()
{
    // Must come before the state is reset, because IsPlacing reads it. In delete mode it is false,
    // so a line awaiting confirmation is not removed here.
    if (IsPlacing() && m_current)
        m_lists.Remove(m_current);
    m_current = nullptr;
    m_state = kIdle;
    return QStringLiteral("Ready");
}

void CTrendPlacement::Reset()
{
    // Cleared along with the lists, so that m_current does not keep pointing to a removed line.
    m_current = nullptr;
    m_state = kIdle;
    m_lists.RemoveAll();
}

} // namespace halv::chart
