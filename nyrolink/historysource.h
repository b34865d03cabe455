#pragma once

#include "nyrolink/yearranges.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nyro {

class FeedRandom;
class MarketEngine;
class TickHistory;

// One trade of the history, on a calendar day (days since 1970), in exchange time.
struct HistoryTick {
    int64_t day;
    int64_t timeUs;
    double price;
    int size;
    int64_t volume; // the day's total after this trade
    double bid, ask;
    int64_t tickId;
    char basis;     // C trade, E extended hours, O other, S settle
    int market;
    unsigned conditions; // up to four condition codes, lowest byte first
};

// A bar stamped with the end of its interval: endUs may be 24:00:00 of its day.
struct HistoryBar {
    int64_t day;
    int64_t endUs;
    double open, high, low, close;
    int64_t totalVolume;  // the day's total at the bar's end
    int64_t periodVolume; // traded within the bar
    int64_t openInterest;
};

// The history behind the lookup port's history commands. Today's ticks are
// the trades the engine recorded this session; earlier weekdays are made from
// the seed, the symbol and the day, so they are the same in every run and
// whatever the session's date, closing where the engine's closes have them
// (so the previous trading day closes at today's level-1 close), an
// option's too. A regional listing's past is its stock's. Bars aggregate the
// same ticks (trades C and O; extended and settle trades are not in bars),
// and a daily bar's volume is the sum of its trades, so a day's interval
// bars add up to it. A past day's open, high, low and close are drawn
// before its ticks, which then reach them exactly, so the year's ranges
// cost a few draws a day and agree with the bars to the cent.
class HistorySource {
public:
    HistorySource(MarketEngine& engine, uint64_t seed, int tickDays);

    // The engine's sessions make the daily bars this history has, and its
    // Previous Day Volume is this history's.
    void planEngine();
    // A past day the feed served is served as its session was, not drawn
    // anew: served(index, day) gives that session's trades, or null.
    using ServedTrades = std::function<const TickHistory*(int index, int64_t day)>;
    void setServedTrades(ServedTrades served) { served_ = std::move(served); }

    static constexpr int kMinuteBarTradingDays = 40;
    static constexpr int kDailyBarYears = 20;

    int64_t today() const;
    static bool isWeekday(int64_t day);
    // The first calendar day that still has ticks, and minute bars.
    int64_t firstTickDay() const;
    int64_t firstIntervalDay() const;
    // The first day a session served is served as it was: as far back as
    // ticks or minute bars reach, whichever is further.
    int64_t firstServedDay() const;
    int64_t firstDailyDay() const;

    // The day's ticks, oldest first; none on weekends or before the history.
    void ticksOfDay(int index, int64_t day, std::vector<HistoryTick>& out);
    // Interval bars of the day; seconds > 0.
    void barsOfDay(int index, int64_t day, int seconds, std::vector<HistoryBar>& out);
    // The day's bar; false when the day has no trades.
    bool dailyBar(int index, int64_t day, HistoryBar& out);
    // The daily bar the day has once it is past, whether or not it is today:
    // what the engine's session of that day is to make.
    bool plannedBar(int index, int64_t day, HistoryBar& out);
    // The 52-week and calendar-year ranges of the daily bars, today's
    // session in them once it has traded.
    YearRanges yearRanges(int index);
    // The volume of the daily bar of the trading day before today.
    int64_t previousDayVolume(int index);
    // The made days kept for later, and letting go of them.
    size_t cachedBytes() const { return dayCacheBytes_; }
    void dropCaches();

private:
    struct DayShape {
        double open, close, high, low;
    };
    // The trades of a session of the day: today's, or a past day's as
    // served; null for a day made from the seed.
    const TickHistory* sessionOf(int index, int64_t day);
    bool hasPastDays(int index) const; // funds are priced once a day, not traded
    // Whose past an instrument has: a regional listing its stock's.
    int pastOf(int index) const;
    double closeBefore(int index, int64_t day) const; // close of the last trading day before day
    int64_t previousWeekday(int64_t day) const;
    // The day's stream: its shape first, then its ticks.
    FeedRandom dayStream(int index, int64_t day) const;
    DayShape shapeOf(int index, FeedRandom& r, double previous, double close) const;
    // A calendar spread's day: its legs' difference, of their shapes and their ticks.
    DayShape spreadShapeOf(int index, int64_t day, double previousNear, double closeNear, double previousFar,
                           double closeFar) const;
    void makeSpreadDay(int index, int64_t day, std::vector<HistoryTick>& out);
    // An option's day, on its underlying's (drawn from the underlying's
    // stream): it opens at its value on the underlying's open and spans the
    // quotes made on the underlying's range, so a session quoted on the
    // underlying keeps to it; it closes at its own close.
    DayShape optionShapeOf(int index, int64_t day, double previousUnder, double closeUnder, double close) const;
    bool isOption(int index) const;
    const YearRanges& pastYearRanges(int index);
    void makeDay(int index, int64_t day, std::vector<HistoryTick>& out);
    // makeDay's ticks, kept for later.
    std::shared_ptr<const std::vector<HistoryTick>> madeDay(int index, int64_t day);
    // Bars of the ticks; the first goes on with out's last bar when that
    // lies at or past `first` and ends where it does.
    static void barsOfTicks(const std::vector<HistoryTick>& ticks, int64_t day, int seconds,
                            std::vector<HistoryBar>& out, size_t first = std::numeric_limits<size_t>::max());

    MarketEngine& engine_;
    ServedTrades served_;
    uint64_t seed_;
    int tickDays_;
    // Daily bars looked at, let go at each new session date so they stay bounded.
    std::unordered_map<int, std::unordered_map<int64_t, HistoryBar>> dailyCache_;
    int64_t dailyCacheDay_ = 0;
    // Made days, by instrument and day: a past day never changes. Bounded;
    // emptied when full.
    std::unordered_map<uint64_t, std::shared_ptr<const std::vector<HistoryTick>>> dayCache_;
    size_t dayCacheBytes_ = 0;
    static constexpr size_t kMaxCachedDays = 256;
    // The ranges of the days before today, by instrument: one per instrument at most.
    std::unordered_map<int, YearRanges> pastRanges_;
    int64_t pastRangesDay_ = 0;
    std::vector<HistoryTick> planTicks_; // plannedBar's day, reused
    static constexpr size_t kPlanTicksKept = 4096;
};

} // namespace nyro
