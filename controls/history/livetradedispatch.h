#pragma once

// The one dispatch of live level-1 lines for the windows that keep history
// rows (time and sales, the chart): the display code of an 'F' line, then by
// the request's group a tick, a trade into an interval bar or into a daily
// bar. Each window supplies a target over its own rows; the rules of what a
// line does are here alone.
//
// A target T has:
//   using Bar = ...;            a row with timeStamp, open, high, low, close,
//                               size, totalVolume, openInterest
//   static constexpr int64_t kNoCount;   a count the bar does not have
//   static constexpr bool kSettlesCountDaily;  "S" trades count in a day
//   bool ExchangeFormat() const; void SetDisplayCode(int code);
//   bool TakesLive();           complete and open-ended
//   HistorySeam* Seam();        while the history of an open-ended request
//                               loads: where its lines wait; else none
//   const HistoryMark* Mark() const;  once the history has loaded: its
//                               newest row (HistorySeam::Mark); none on a replay
//   const HistorySeam* Loaded() const;  the same target's seam, which also
//                               knows the lines it held; none on a replay
//   HistoryGap* Gap();          the watch's: whether it began after its
//                               history was made; none on a replay
//   bool Refill(uint64_t missing);  a gap after the end line: the target goes
//                               back to loading and asks its history again
//                               (HistoryReask::AfterGap); false when it cannot
//   std::string_view Line() const;  the line being dispatched
//   bool ShowsTick(const LiveTrade&) const;  whether a trade (or a quote
//                               change) makes a tick row
//   HistoryGroup Group() const; int RequestType() const;
//   bool ExtendedTrades() const; int Interval() const;
//   bool LastBar(Bar&);         the last row; false without one
//   void SetLastBar(const Bar&); void AppendBar(const Bar&);
//   void Tick(const LiveTrade&);  the window's own tick row
//   void Skip();                a line this target could not use

#include "controls/history/historyprotocol.h"
#include "controls/history/historymark.h"
#include "controls/history/historyseam.h"
#include "controls/history/livebarplacer.h"
#include "controls/history/livetradereader.h"
#include "feedwire/feedvalue.h"

#include <string_view>
#include <vector>

namespace halv {

class LiveTradeDispatch {
public:
    // The price display code of a split 'F' line: the number in field 39
    // with exchange format, else the one in field 40 plus 10. False when the
    // field is missing or not wholly a number ("12abc" is no code of 12).
    static bool DisplayCode(const std::vector<std::string_view>& f, bool exchange, int& code);

    // One split level-1 line of kind for one target; trade: the line's, read
    // by LiveTradeReader, for "Q" and "P" lines that hold one.
    template <typename T>
    void Dispatch(T& target, char kind, const std::vector<std::string_view>& f, const LiveTrade* trade);
    // A line held while the target's history loaded, at the history's end:
    // dispatched unless the history holds its trade (mark: the history's
    // newest row, which learns the tick ids of the lines it holds).
    template <typename T>
    void DispatchHeld(T& target, char kind, const std::vector<std::string_view>& f, const LiveTrade* trade,
                      HistoryMark& mark)
    {
        if (trade && mark.Holds(target.Group(), *trade)) {
            mark.NoteHeld(*trade);
            return;
        }
        // Judged here: the seam knows it as held, which is no repeat.
        m_held = true;
        Dispatch(target, kind, f, trade);
        m_held = false;
    }
    // Whether a line's trade (or quote change) does something to the target
    // once its history has loaded: only such lines wait while it loads.
    template <typename T>
    static bool Uses(const T& target, char kind, const LiveTrade& t);

private:
    template <typename T>
    static bool CountsInBar(const T& target, const LiveTrade& t)
    {
        // A trade without a price has no place in a bar.
        return t.IsTrade(target.ExtendedTrades()) && t.Priced();
    }
    template <typename T>
    static bool CountsInDay(const T& target, char kind, const LiveTrade& t)
    {
        // A summary without a date names no day; a trade's day is the session's.
        if (kind == 'P' && !t.dated)
            return false;
        return (t.IsTrade(target.ExtendedTrades()) || (T::kSettlesCountDaily && t.Holds('S'))) && t.Priced();
    }
    static bool Dailies(int type) { return type == kHDX || type == kHDT; }
    template <typename T>
    void Hold(T& target, HistorySeam& seam, char kind, const LiveTrade& t);
    template <typename T>
    void Interval(T& target, const LiveTrade& t);
    template <typename T>
    void Daily(T& target, char kind, const LiveTrade& t);

    LiveBarPlacer m_bars;
    bool m_held = false; // dispatching a held line
};

template <typename T>
void LiveTradeDispatch::Dispatch(T& target, char kind, const std::vector<std::string_view>& f,
                                 const LiveTrade* trade)
{
    if (kind == 'F') {
        int code = 0;
        if (DisplayCode(f, target.ExchangeFormat(), code))
            target.SetDisplayCode(code);
        else
            target.Skip();
        return;
    }
    if (!target.TakesLive()) {
        HistorySeam* seam = target.Seam();
        if (seam && trade)
            Hold(target, *seam, kind, *trade);
        else if (seam && (kind == 'Q' || kind == 'P'))
            target.Skip(); // too short to hold its message contents
        return;
    }
    if (!trade) {
        if (kind == 'Q' || kind == 'P')
            target.Skip(); // too short to hold its message contents
        return;
    }
    // The first line past the history's newest row, or the summary of a
    // watch, shows whether trades came between it and the watch: the history
    // is asked for them, and this line waits with the rest for its reply.
    if (HistoryGap* gap = target.Gap(); gap && (kind == 'Q' || kind == 'P')) {
        const uint64_t missing = gap->After(target.Group(), kind, *trade);
        if (missing != 0 && target.Refill(missing)) {
            if (HistorySeam* seam = target.Seam())
                Hold(target, *seam, kind, *trade);
            return;
        }
    }
    // The level-1 link can lag the history link: a trade that comes after
    // the end line may be one the history holds already.
    if (const HistorySeam* loaded = target.Loaded();
        !m_held && loaded && loaded->Repeats(target.Group(), *trade, target.Line()))
        return;
    switch (target.Group()) {
    case HistoryGroup::Ticks:
        if (kind == 'Q' && target.ShowsTick(*trade))
            target.Tick(*trade);
        break;
    case HistoryGroup::Intervals:
        if (kind == 'Q')
            Interval(target, *trade);
        break;
    case HistoryGroup::Days:
        if ((kind == 'Q' || kind == 'P') && Dailies(target.RequestType()))
            Daily(target, kind, *trade);
        break;
    case HistoryGroup::None: break;
    }
}

template <typename T>
bool LiveTradeDispatch::Uses(const T& target, char kind, const LiveTrade& t)
{
    switch (target.Group()) {
    case HistoryGroup::Ticks: return kind == 'Q' && target.ShowsTick(t);
    case HistoryGroup::Intervals: return kind == 'Q' && CountsInBar(target, t);
    case HistoryGroup::Days:
        return (kind == 'Q' || kind == 'P') && Dailies(target.RequestType()) && CountsInDay(target, kind, t);
    case HistoryGroup::None: break;
    }
    return false;
}

template <typename T>
void LiveTradeDispatch::Hold(T& target, HistorySeam& seam, char kind, const LiveTrade& t)
{
    // Every print counts toward what a reply asked again must reach back
    // over; a quote change the window does not show fills nothing.
    if (kind == 'Q')
        seam.Count(t, target.Interval());
    seam.Gap().Note(kind, t);
    if (Uses(target, kind, t))
        seam.Hold(target.Line());
}

template <typename T>
void LiveTradeDispatch::Interval(T& target, const LiveTrade& t)
{
    if (!CountsInBar(target, t))
        return;
    const int interval = target.Interval();
    if (interval <= 0)
        return;
    if (!IsFeedYear(t.day.GetYear())) {
        target.Skip();
        return;
    }
    typename T::Bar last;
    const bool hasRow = target.LastBar(last);
    if (!t.Timed()) {
        // Its price and size are real, its time is not: it counts in the
        // current bar and never opens one at a made-up time.
        if (!hasRow) {
            target.Skip();
            return;
        }
        FoldIntervalTrade(last, t, T::kNoCount);
        target.SetLastBar(last);
        return;
    }
    const bool hasLast = hasRow && last.timeStamp.dateTime.IsValid();
    const LiveBarPlacer::Place place = m_bars.Locate(t, interval, hasLast ? &last.timeStamp.dateTime : nullptr);
    if (place.update) {
        FoldIntervalTrade(last, t, T::kNoCount);
        target.SetLastBar(last);
        return;
    }
    typename T::Bar bar;
    bar.timeStamp.dateTime = place.stamp;
    bar.timeStamp.microseconds = 0;
    OpenIntervalBar(bar, t, T::kNoCount);
    target.AppendBar(bar);
}

template <typename T>
void LiveTradeDispatch::Daily(T& target, char kind, const LiveTrade& t)
{
    if (!CountsInDay(target, kind, t))
        return;
    if (!IsFeedYear(t.day.GetYear())) {
        target.Skip();
        return;
    }
    typename T::Bar bar;
    if (!target.LastBar(bar))
        return;
    const bool later = bar.timeStamp.dateTime.IsValid() && t.day > bar.timeStamp.dateTime;
    if (kind == 'P' && !later)
        return;
    // A refused value leaves the day's own.
    FoldDailyTrade(bar, t);
    if (later) {
        // A refused or empty count is none in the new day, not the last day's.
        if (!t.Reads(TradeUpdateField::TotalVolume))
            bar.totalVolume = T::kNoCount;
        if (!t.Reads(TradeUpdateField::OpenInterest))
            bar.openInterest = T::kNoCount;
        bar.timeStamp.dateTime = t.day;
        bar.timeStamp.microseconds = 0;
        target.AppendBar(bar);
    } else {
        target.SetLastBar(bar);
    }
}

} // namespace halv
