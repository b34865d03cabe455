#pragma once

#include "nyrolink/daypath.h"
#include "nyrolink/duequeue.h"
#include "nyrolink/feedrandom.h"
#include "nyrolink/flagscope.h"
#include "nyrolink/headlinedesk.h"
#include "nyrolink/optionpricer.h"
#include "nyrolink/pastcloses.h"
#include "nyrolink/pricetick.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/sessionremake.h"
#include "nyrolink/sessiontrades.h"
#include "nyrolink/streamgrid.h"
#include "nyrolink/streamremaker.h"
#include "nyrolink/streamstarts.h"
#include "nyrolink/tickhistory.h"
#include "nyrolink/universe.h"
#include "nyrolink/untoldprints.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nyro {

// Latest quote of one instrument.
struct QuoteState {
    double last = 0, bid = 0, ask = 0, open = 0, high = 0, low = 0, close = 0, settle = 0;
    double prevBid = 0, prevAsk = 0; // before the bid's and the ask's last change
    double mid = 0;
    int bidSize = 0, askSize = 0, lastSize = 0;
    int64_t volume = 0, trades = 0, tickId = 0, openInterest = 0, prevDayVolume = 0;
    double turnover = 0; // sum of price x size, for the VWAP
    int tick = 183, bidTick = 183;
    int64_t tradeTimeUs = 0, bidTimeUs = 0, askTimeUs = 0;
    int tradeMarket = 0, bidMarket = 0, askMarket = 0;
    int conditions = 1;
    char message[8] = {0}; // letters of what the last update changed
    bool ready = false;
    bool settled = false; // a future's settle printed this session
    bool opened = false;  // the regular session's first trade printed: it set the open, high and low
    bool prevDayVolumeKnown = false;
    // A trade of the session printed; until then the quote's trade is the
    // day before's closing print, and is dated that day.
    bool printedToday = false;
    // The day's path, drawn from the seed, the instrument and the minute
    // alone, so the market at a time of day is the same whatever the rate,
    // whatever is watched, and after a restart.
    DayPath::Path path;
    // How far its session has been made.
    struct Made {
        int64_t movedUs = 0;     // session time its unwatched session has been brought to
        bool movedPrint = false; // its newest trade is the clock's print, nothing streamed since
        // On its grid (see MarketEngine::streamTo): every grid point up to
        // this session time has been made.
        int64_t gridAt = -1;
        // Updates made at the same session time as the one before (a manual
        // step, a feed without a rate): each draws afresh.
        int64_t lastUpdateUs = -1;
        uint32_t sameTimeUpdates = 0;
    } made;
    DayPath::Plan plan; // what a past day's session keeps to
};

// A day's regular session as its daily bar has it.
struct DayPlan {
    double open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0;
};

// Told of everything the engine produces; the level-1 server is the one listener.
class EngineListener {
public:
    virtual ~EngineListener() = default;
    virtual void onUpdate(int index) = 0;
    virtual void onHeadline(const Headline& h) = 0;
    virtual void onSecond() = 0;
    // An instrument is no longer being made again after a restart: made
    // (the session's now), or given up half made as nobody watches it.
    virtual void onRemakeEnded(int /*index*/) {}
    // The session moved on to a new date (startSession).
    virtual void onNewDay() {}
};

// The simulated market. Every draw is keyed by the seed, the instrument's
// symbol (symbolKey), what it is for and the time or day it belongs to, never
// by the instrument's place or by draws made before it: so an update, a
// minute of the day's path or a past close is the same in every run with that
// seed, whatever else is watched or was looked at. Watched instruments update
// on their grids; an instrument nobody watches is brought up to the clock
// when it is looked at. So the market costs nothing while nobody looks.
class MarketEngine {
public:
    MarketEngine(uint64_t seed, const SessionClock& start, int minSymbols = 0);
    // Its parts hold references into it.
    MarketEngine(const MarketEngine&) = delete;
    MarketEngine& operator=(const MarketEngine&) = delete;

    const Universe& universe() const { return universe_; }
    // Brings the instrument up to the clock (one nobody watches moves to now)
    // and gives its quote.
    const QuoteState& quoteUpToNow(int index);
    const SessionClock& clock() const { return clock_; }
    void setListener(EngineListener* l) { listener_ = l; }

    // Reference-counted interest in an instrument.
    void watch(int index);
    void unwatch(int index);
    int watchedCount() const { return int(watched_.size() - staleWatched_); }
    bool isWatched(int index) const { return watchCount_[size_t(index)] > 0; }

    // After a restart an instrument first watched is made again in turns
    // (remakeSome), not at once: until then it is neither streamed nor the
    // session's, and its quote is half made.
    bool remaking(int index) const { return remake_.remaking(index); }
    // What the instrument waits for before it streams or is shown: itself
    // while it is made, or the instrument an option or a regional listing
    // is quoted on while that one is; -1 when nothing.
    int remakeAwaited(int index) const { return remaker_.awaited(index); }
    // Goes on making them, oldest watch first, for about `updates` updates;
    // true while some remain. However it is cut, an instrument ends as if
    // made in one go at the clock's second where it ends.
    bool remakeSome(int updates)
    {
        return remake_.takeTurns(updates, [this](int index, int64_t& left) { return remaker_.goOn(index, left); });
    }
    bool remakePending() const { return remake_.pending(); }
    // Puts the instrument first in line.
    void remakeSoon(int index) { remake_.putFirst(index); }

    // Moves one instrument; false when it has nothing to report (funds).
    bool advance(int index);
    // n updates, round-robin over the watched instruments; returns how many reported.
    int runUpdates(int n);
    // Live with a rate: every watched instrument updates on a grid of its
    // own, the points of which lie at the pace the runs of the day gave
    // (setPaces), offset by its symbol; every point up to nowUs is made, in
    // time order, at its own time. What an update prints is drawn from the
    // seed, the instrument and its time alone, so the same grid made again
    // after a restart serves the same trades under the same ids. An
    // instrument joins its grid when first streamed: until then (from
    // 04:00) it moved a print a minute, from then on it keeps to its grid
    // whether watched or not. Returns how many updates reported.
    // Instruments newly watched are looked at in turns of kLookTurnMs (and
    // at least kLooksSure a call): the rest wait for the next.
    int streamTo(int64_t nowUs);
    static constexpr int kLookTurnMs = 20;
    static constexpr size_t kLooksSure = 64;
    // The paces of the day: (from a session time, updates a second each
    // watched instrument gets; 0: as fast as clients read; negative: one
    // update every -n milliseconds), oldest first.
    void setPaces(const std::vector<std::pair<int64_t, int>>& paces);
    // Instruments that joined their grid since last asked, with the session
    // time they joined at (a whole second): what a restart needs to make
    // them again as they were served.
    std::vector<std::pair<std::string, int64_t>> takeGridStarts();
    // The earliest time an instrument streamed from, this run or one it
    // goes on from (-1: none): the paces from then on are what a restart
    // needs to make them again.
    int64_t earliestStreamed() const { return starts_.earliest(); }
    // After resumeSession: the paces of the day were cut (`cuts` times, up to
    // cutUs), so what streamed before cutUs cannot be made again as it was
    // served. Those instruments are made afresh on the paces kept, under
    // tick ids from cuts x kAfreshIds on, past any an earlier run served
    // them under. Returns how many.
    int makeAfreshBefore(int64_t cutUs, int cuts) { return remake_.markAfresh(cutUs, cuts, gridFrom_); }
    static constexpr int64_t kAfreshIds = SessionRemake::kAfreshIds;
    // The pace of one instrument when `rate` updates a second are shared
    // out over `watched` (as setPaces takes it).
    static int paceFor(int rate, int watched) { return StreamGrid::paceFor(rate, watched); }
    // Microseconds between two updates at the pace (as setPaces takes it).
    static int64_t stepOfPace(int cadence) { return StreamGrid::stepOfPace(cadence); }
    // One manual step: one second of session time in which every watched
    // instrument updates once, in the order they were first watched.
    void step();
    // Live: the clock follows the wall; new seconds are announced.
    void setTimeOfDay(int64_t us);
    // The one way into another session date (a live run at midnight): the
    // clock moves to start, every instrument begins that day afresh, drawn
    // as a start on that date draws it (its close the day before's), the
    // day's trades and any making again after a restart are let go, and
    // what is watched stays watched. The universe stays: its instruments
    // keep their places. A date not after the clock's is refused (false).
    // passedMidnight: the clock went on into the new date rather than being
    // set into it (a demo at its open), so the headline marks from its
    // midnight on, 00:00:00 included, are due at the next second told.
    bool startSession(const SessionClock& start, bool passedMidnight = false);
    // Tells the listener the clock's second, and publishes the headlines due
    // on the marks passed since the second told before.
    void secondPassed();

    // The session's trades of an instrument up to now (one nobody watches is
    // brought up to the clock first). All histories together stay within a
    // budget: past it, instruments nobody watches give theirs up first, then
    // the oldest trades go, a block at a time.
    const TickHistory& tradesUpToNow(int index)
    {
        remaker_.remakeStream(index);
        quoteUpToNow(index);
        return trades_.of(index);
    }
    void setHistoryBytes(size_t bytes) { trades_.setLimitBytes(bytes); }
    size_t historyBytes() const { return trades_.limitBytes(); }
    // The memory the histories hold now.
    size_t historyAllocatedBytes() const { return trades_.allocatedBytes(); }
    // Counts the histories' memory into a budget they share with the
    // clients' queues, which give way to them there.
    void setMemoryBudget(std::shared_ptr<SendBudget> budget) { trades_.setMemoryBudget(std::move(budget)); }
    // The session's headlines (see HeadlineDesk).
    const std::vector<Headline>& headlines() const { return news_.headlines(); }
    void setNewsInterval(int seconds) { news_.setInterval(seconds); }
    void scheduleFirstHeadline(int seconds) { news_.scheduleFirst(seconds); }
    int storyCount(const std::string& symbol) const { return news_.storyCount(symbol); }
    const Headline* story(int64_t id) const { return news_.story(id); }
    // Headlines an earlier run published (see HeadlineDesk::keep).
    void keepHeadlines(std::vector<Headline> kept) { news_.keep(std::move(kept)); }
    // A headline about the symbols stamped as the next one now, not yet published.
    Headline nextHeadline(std::vector<std::string> symbols, std::string text) const
    {
        return news_.next(std::move(symbols), std::move(text));
    }
    // Publishes a headline nextHeadline made and tells the listener; returns its story id.
    int64_t publishHeadline(Headline h);

    // The session goes on from earlier runs of it that streamed from fromUs
    // (a restart within the session): an instrument that trades is made
    // again as those runs served it, in turns once it is first watched
    // (remakeSome), or at once when its trades are asked for. Its trades
    // since fromUs are those of a stream at the pace the runs gave each
    // instrument: paces are (from a session time, updates a second; 0: as
    // fast as clients read), oldest first; none tells cadence. Lazy, so a
    // start with many instruments costs nothing for those nobody looks at.
    // gridStarts: the instruments earlier runs streamed, by symbol, with the
    // time each joined its grid; only they are made again (the others moved
    // a print a minute, which a look makes as it was).
    // (null: a note from before they were kept, every instrument from fromUs).
    void resumeSession(int64_t fromUs, std::vector<std::pair<int64_t, int>> paces, int cadence,
                  const std::vector<std::pair<std::string, int64_t>>* gridStarts = nullptr);

    // The close of a trading day (days since 1970), from the seed, the
    // symbol and the day alone (see PastCloses).
    double closeOf(int index, int64_t day) const { return past_.closeOf(index, day); }
    // The closes of the weekdays from first to last (both weekdays), oldest first.
    void closesOf(int index, int64_t first, int64_t last, std::vector<double>& out) const
    {
        past_.closesOf(index, first, last, out);
    }
    static int64_t previousWeekday(int64_t day) { return PastCloses::previousWeekday(day); }
    // What a symbol's draws are keyed by: its name (a future's root's, see
    // PastCloses::drawKeyOf), so they do not move when the list of
    // instruments does.
    uint64_t symbolKey(int index) const;
    // The previous trading day's volume, as its daily bar has it; the
    // history tells it, once it exists.
    void setPreviousDayVolume(std::function<int64_t(int)> volumeOf) { previousDayVolume_ = std::move(volumeOf); }
    // The daily bar each trading day's regular session is to make (the
    // day's past bar, which so is what that session traded).
    void setDayPlan(std::function<bool(int, int64_t, DayPlan&)> plan) { dayPlan_ = std::move(plan); }
    // Previous Day Volume, made when first asked for.
    int64_t previousDayVolume(int index);

    static constexpr int kDefaultHistoryMb = 128;
    static constexpr int kDefaultMemoryMb = 160; // trades and waiting lines together

    // Fair value of an option on the underlying's current last price.
    double optionValue(int index);
    // The option's quote around its value; the bid never under what exercise gives now.
    using OptionQuote = OptionPricer::Quote;
    OptionQuote optionQuote(int index);
    double tickSize(int index) const { return tickOfDecimals(universe_.at(index).decimals); }
    int daysToExpiration(int index) const { return options_.daysToExpiration(index); }

private:
    // What the universe lays strikes around: a day's close.
    Universe::StrikeCentre strikeCentre() const;
    // The per-instrument state sized to the universe, which may have grown.
    void fitListing();
    void init(int index);
    // Sets the day's plan (see DayPath::Plan) when the history gives one.
    bool planDay(int index);
    // One trade (an index's value: size 0) as every print of the engine
    // makes it: the quote's last, size, volume, counts and tick id, then
    // the trade kept. A regular one counts in the regular session's volume
    // and its open, high and low, whatever the instrument; an index's tick
    // id goes by the millisecond.
    struct Print {
        double px;
        int64_t size;
        int64_t at;
        int market;
        int conditions;
        const char* message; // its first letter the basis
        bool regular;
    };
    void printTrade(int index, const Print& p);
    void recordTrade(int index);
    // Brings the instrument's path to the minute of us (04:00-20:00).
    void pathTo(int index, int64_t us) { path_.moveTo(index, states_[size_t(index)].path, states_[size_t(index)].plan, us); }
    // The path at us, between its marks: mid (log-linear) and whole shares traded.
    double pathMidAt(int index, int64_t us);
    int64_t pathVolumeAt(int index, int64_t us);
    // Sets the streamed mid to the path's at now: between two marks a
    // Brownian bridge built top down from draws keyed by the minute and the
    // place in it, so the mid at a time is the same however often it was
    // looked at before.
    void walkMid(int index, double tick);
    // Its last trade before us (the path's start before any; from the open
    // until it prints it, its planned opening price): what an option is
    // quoted on.
    double lastBefore(int index, int64_t us);
    // A calendar spread's price at us: its legs' last trades before us, the
    // far one's taken from the near one's.
    double legsBefore(int index, int64_t us);
    // Its last trade before us, with the touch then (a record at the path's
    // start before any); from the close on, with a day plan, its closing
    // price, whether its first update after the close made that print yet or not.
    TickRecord tradeBefore(int index, int64_t us);
    TickRecord tradeMadeBefore(int index, int64_t us); // what is made of it so far
    // What a regional listing is quoted on: the mid its stock's touch
    // follows at us (the stock's day path), and a trade price kept to the
    // stock's planned day.
    double stockMidAt(int index, int64_t us);
    double stockTradePrice(int index, double px) const;
    // The touch a mid sets: 3 basis points (a tick at least) either side,
    // in whole ticks.
    struct Touch {
        double bid, ask;
    };
    static Touch touchAround(double mid, double tick);
    // The draws of one update, keyed by the instrument and its time.
    FeedRandom updateRandom(int index, int64_t us);
    // Joins the grid: brought up to now a print a minute first.
    void joinGrid(int index);
    // Makes its grid up to `to` as streaming would have: only the points
    // that print, each with the one before it that set the touch, at most
    // about `updates` (counted down); true when it reached `to`.
    bool gridTo(int index, int64_t to, int64_t& updates);
    // One point of its grid made at t (counted down).
    void gridStep(int index, int64_t t, int64_t& updates);
    // The first grid point after `after`, not after `until`, at which the
    // path owes a lot; -1 when none. Leaves the instrument's own path as it was.
    int64_t owedOnGrid(int index, int64_t after, int64_t until, int lot);
    // Shares the path owes to a print now, in lots of lot (0: nothing due).
    int64_t owedShares(int index, int lot, FeedRandom& r);
    void catchUp(int index);
    // The session's closing print (and any of the plan not yet printed),
    // at the close's last microsecond.
    void closeDay(int index);
    void printPlanned(int index, double px, int64_t size, int64_t at);
    // One print (or quote) for the interval, of one minute at most.
    void printInterval(int index, int64_t from, int64_t to);
    int tradeMarketFor(int index, FeedRandom& r) const;

    uint64_t seed_;
    PastCloses past_; // before the universe, whose strikes sit around its closes
    Universe universe_;
    SessionClock clock_;
    OptionPricer options_;
    DayPath path_; // the day's path of each and the plan it keeps to
    std::vector<QuoteState> states_;
    std::unordered_map<int, DayPath::Path> followed_; // a regional listing's walk of its stock's path
    std::vector<uint64_t> keys_; // symbolKey of each
    std::vector<int> watchCount_;
    // The watched in the order first watched. An unwatch leaves its entry
    // standing (stale) until they are many: a list of thousands closed
    // while thousands more are watched is not a walk of them all per symbol.
    std::vector<int> watched_;
    std::vector<int> watchedAt_; // the place of its live entry in watched_ (-1: not watched)
    size_t staleWatched_ = 0;
    bool liveWatchedAt(size_t place) const { return watchedAt_[size_t(watched_[place])] == int(place); }
    // Without stale entries.
    const std::vector<int>& watchedInOrder();
    size_t cursor_ = 0;
    SessionTrades trades_; // the session's trades and their bound
    HeadlineDesk news_;
    int lastSecond_ = -1;
    EngineListener* listener_ = nullptr;
    std::function<int64_t(int)> previousDayVolume_;
    std::function<bool(int, int64_t, DayPlan&)> dayPlan_;
    SessionRemake remake_; // who is made again after a restart, and in what turns
    StreamGrid grid_; // the day's paces and the points they lay down
    std::vector<int64_t> gridFrom_;    // the session time it joined its grid (-1: not on it)
    StreamStarts starts_; // since when each streamed, told once
    DueQueue due_; // what streamTo visits: the watched instruments' points once due
    void restGrid(int index); // a queued one leaves the queue standing where it stood
    // While the watched stream (streamTo, runUpdates, step), every trade a
    // watched instrument prints is told in an update of its own.
    UntoldPrints untold_;
    void tellUpdate(int index);
    // Tells every print for a scope; at its end the ones not yet told.
    class PrintsTold {
    public:
        explicit PrintsTold(MarketEngine& e);
        ~PrintsTold();
        PrintsTold(const PrintsTold&) = delete;
        PrintsTold& operator=(const PrintsTold&) = delete;

    private:
        MarketEngine& engine_;
        FlagScope telling_; // put back after what is left is told
    };
    int64_t drawAtUs_ = -1;           // a manual step's second: what its updates draw at
    StreamRemaker remaker_; // the making again after a restart
    StreamRemaker::Engine remakerEngine();
};

} // namespace nyro
