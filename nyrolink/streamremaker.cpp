#include "nyrolink/streamremaker.h"

#include "nyrolink/flagscope.h"
#include "nyrolink/marketengine.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;

} // namespace

bool StreamRemaker::begin(int index)
{
    const FlagScope quiet(e_.telling, false); // made as served before: nothing of it is new
    const Instrument& in = e_.universe.at(index);
    // An option streamed on an underlying not yet made again is made in
    // the underlying's group, in step with it.
    if (in.kind == InstrumentKind::Option && in.underlying >= 0 && e_.gridFrom[size_t(index)] >= 0 &&
        e_.remake.due(in.underlying) && begin(in.underlying) && e_.remake.remaking(index))
        return true;
    e_.remake.setMade(index);
    e_.waitersStale(); // what is quoted on it waits for it from now
    const InstrumentKind kind = in.kind;
    // Funds print no trades: they go on as a start makes them; so does
    // what no run streamed.
    if ((kind != InstrumentKind::Equity && kind != InstrumentKind::Future && kind != InstrumentKind::Spread &&
         kind != InstrumentKind::Option && kind != InstrumentKind::Index && kind != InstrumentKind::Regional) ||
        !e_.clock.tradingDay() || e_.gridFrom[size_t(index)] < 0)
        return false;
    // A spread's legs are made whole first: their trades of the day are
    // what it traded at.
    for (const int leg : {in.nearLeg, in.farLeg})
        if (leg >= 0)
            remakeStream(leg);
    const int64_t now = e_.clock.timeOfDayUs();
    restart(index, now - now % kSecondUs);
    e_.remake.setRemaking(index);
    // The options earlier runs streamed on it: they begin as it gets to
    // where each joined its grid.
    std::vector<SessionRemake::Member> members;
    for (const int o : in.options)
        if (e_.remake.due(o) && e_.gridFrom[size_t(o)] >= 0) {
            e_.remake.setRemaking(o);
            members.push_back({o});
        }
    if (!members.empty())
        e_.remake.setGroup(index, std::move(members));
    return true;
}

void StreamRemaker::restart(int index, int64_t to)
{
    const int64_t now = e_.clock.timeOfDayUs();
    const int64_t joined = e_.gridFrom[size_t(index)];
    const int64_t from = std::min(joined, to);
    QuoteState& s = e_.states[size_t(index)];
    if (s.ready) { // looked at already, unwatched, with a print a minute: made again
        e_.trades.clear(index);
        s = QuoteState();
    }
    // Counted as watched meanwhile, so its trades are not the first to give way.
    ++e_.watchCount[size_t(index)];
    e_.clock.setTimeOfDayUs(from);
    e_.init(index);
    if (e_.remake.afresh(index))
        s.tickId = e_.remake.afreshIdBase(); // its grid was cut: other trades, under ids never served
    e_.gridFrom[size_t(index)] = -1; // a print a minute until it joined its grid
    e_.catchUp(index);
    e_.gridFrom[size_t(index)] = joined;
    s.made.gridAt = from;
    e_.clock.setTimeOfDayUs(now);
    --e_.watchCount[size_t(index)];
}

bool StreamRemaker::goOn(int index, int64_t& updates)
{
    // A member's turn goes on with its whole group: no option runs the
    // underlying ahead of the others.
    if (const int leader = e_.remake.leaderOf(index); leader >= 0)
        return goOn(leader, updates);
    // Up to the clock's whole second, wherever it stands when this goes on.
    const int64_t now = e_.clock.timeOfDayUs();
    const int64_t to = now - now % kSecondUs;
    const std::vector<SessionRemake::Member>* members = e_.remake.membersOf(index);
    const bool done = members ? groupTo(index, to, updates) : e_.gridTo(index, to, updates);
    if (done) {
        std::vector<int> ended = {index};
        if (members)
            for (const SessionRemake::Member& m : *members)
                ended.push_back(m.index);
        e_.remake.endGroup(index);
        // All made before any is told: a listener may look at the others.
        for (const int i : ended) {
            e_.states[size_t(i)].made.movedUs = to;
            e_.remake.setMade(i);
        }
        for (const int i : ended)
            e_.ended(i);
    }
    return done;
}

bool StreamRemaker::groupTo(int leader, int64_t to, int64_t& updates)
{
    const FlagScope quiet(e_.telling, false);
    std::vector<SessionRemake::Member>& members = *e_.remake.membersOf(leader);
    const int wasStepped = std::exchange(stepped_, leader);
    int64_t* const wasUpdates = std::exchange(steppedUpdates_, &updates);
    const int64_t now = e_.clock.timeOfDayUs();
    const int64_t drawAt = std::exchange(e_.drawAtUs, -1);
    bool membersDone = false;
    while (updates > 0) {
        // The member whose next point comes first; one not begun yet comes
        // at the time it joined its grid.
        SessionRemake::Member* next = nullptr;
        int64_t nextAt = std::numeric_limits<int64_t>::max();
        for (SessionRemake::Member& m : members) {
            const int64_t at = m.begun ? nextGroupPoint(m, to) : std::min(e_.gridFrom[size_t(m.index)], to);
            if (at >= 0 && at < nextAt) {
                next = &m;
                nextAt = at;
            }
        }
        if (!next) {
            membersDone = true;
            break;
        }
        if (!next->begun) {
            next->begun = true;
            e_.clock.setTimeOfDayUs(now);
            restart(next->index, to); // its minutes before it joined read the underlying made to there
            continue;
        }
        // The underlying up to just before it, within the turn, then its read finds it there.
        if (!e_.gridTo(leader, nextAt - 1, updates) || updates <= 0)
            break;
        e_.gridStep(next->index, nextAt, updates);
        if (nextAt == next->owed)
            next->lookedTo = -1; // past the point that prints: look for the next
    }
    e_.clock.setTimeOfDayUs(now);
    e_.drawAtUs = drawAt;
    stepped_ = wasStepped;
    steppedUpdates_ = wasUpdates;
    return membersDone && e_.gridTo(leader, to, updates);
}

int64_t StreamRemaker::nextGroupPoint(SessionRemake::Member& m, int64_t to)
{
    // As gridTo makes them: the point before the next that prints (it
    // sets the touch), then that one. The one before prints nothing, so
    // the one found stays its next until it is made.
    QuoteState& s = e_.states[size_t(m.index)];
    if (m.lookedTo < 0 || (m.owed < 0 && m.lookedTo < to) || m.owed > to || (m.owed >= 0 && m.owed <= s.made.gridAt)) {
        m.owed = e_.owedOnGrid(m.index, s.made.gridAt, to, 1);
        m.lookedTo = to;
    }
    const int64_t before = e_.gridBefore(m.index, m.owed < 0 ? to + 1 : m.owed);
    if (before > s.made.gridAt)
        return before;
    if (m.owed < 0)
        s.made.gridAt = std::max(s.made.gridAt, to);
    return m.owed;
}

void StreamRemaker::giveUp(int index)
{
    // The clock brings it on from where the making stopped, and a new
    // watch makes it again whole.
    const int leader = e_.remake.leaderOf(index) >= 0 ? e_.remake.leaderOf(index) : index;
    std::vector<int> given = {leader};
    std::vector<char> begun = {1};
    if (const std::vector<SessionRemake::Member>* members = e_.remake.membersOf(leader)) {
        for (const SessionRemake::Member& m : *members) {
            if (e_.watchCount[size_t(m.index)] > 0 && m.index != index)
                return; // made on with its group for the one watched
            given.push_back(m.index);
            begun.push_back(m.begun);
        }
        if (e_.watchCount[size_t(leader)] > 0 && leader != index)
            return;
    }
    e_.remake.endGroup(leader);
    for (size_t k = 0; k < given.size(); ++k) {
        e_.remake.setDue(given[k]);
        if (begun[k]) {
            const int64_t at = std::max<int64_t>(0, e_.states[size_t(given[k])].made.gridAt);
            e_.states[size_t(given[k])].made.movedUs = at - at % kSecondUs;
        }
    }
    for (const int i : given)
        e_.ended(i); // what is quoted on it waits no more
}

int StreamRemaker::awaited(int index) const
{
    if (e_.remake.remaking(index))
        return index;
    const Instrument& in = e_.universe.at(index);
    if (in.kind == InstrumentKind::Option && in.underlying >= 0 && e_.remake.remaking(in.underlying))
        return in.underlying;
    for (const int leg : {in.nearLeg, in.farLeg})
        if (leg >= 0 && e_.remake.remaking(leg))
            return leg;
    return -1;
}

void StreamRemaker::remakeStream(int index)
{
    if (!e_.remake.active() || e_.remake.made(index))
        return;
    if (e_.remake.due(index) && !begin(index))
        return;
    ++e_.watchCount[size_t(index)];
    int64_t all = std::numeric_limits<int64_t>::max();
    goOn(index, all);
    if (--e_.watchCount[size_t(index)] == 0)
        e_.trades.listUnwatched(index);
}

} // namespace nyro
