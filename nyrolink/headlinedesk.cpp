/*
 * Makes headlines at due seconds of the session's day and keeps the published ones in a list
 * ordered by story id. makeDue asks dueIn for the seconds, then has make draw and stamp a headline
 * for each; these enter the list only when the caller hands them to publish. The lookups and the
 * trimming of old days rely on that order, which publish and keep maintain through lastId_.
 */
#include "nyrolink/headlinedesk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace nyro {

namespace {

// A template takes one symbol, or two in the exact form "%s and %s", which make searches for to
// decide how many arguments to pass. The number of templates bounds a random draw, so changing it
// changes the headlines a seed gives.
const char* const kHeadlineTemplates[] = {
    "%s shares active in heavy trading",
    "%s announces quarterly dividend",
    "%s beats analyst estimates, raises outlook",
    "%s names new chief financial officer",
    "%s and %s in partnership talks, sources say",
    "Analysts upgrade %s, lift price target",
    "%s to present at investor conference",
    "%s files annual report",
};

} // namespace

// The universe and the clock are held by reference and must outlive the desk.
HeadlineDesk::HeadlineDesk(uint64_t seed, const Universe& universe, const SessionClock& clock)
    : universe_(universe), clock_(clock), rng_(FeedRandom::mix(seed ^ 0x6e657773ULL))
{
}

std::vector<int> HeadlineDesk::dueIn(int after, int upTo) const
{
    std::vector<int> due;
    if (interval_ <= 0 || upTo <= after)
        return due;
    // Starting no earlier than 99 intervals before upTo leaves at most 100 marks.
    const int from = std::max(after + 1, upTo - (kMostAtOnce - 1) * interval_);
    // Rounds up to a multiple of the interval: with interval 60, after 100 and upTo 250, from is
    // 101 and the marks are 120, 180 and 240.
    for (int mark = (from + interval_ - 1) / interval_ * interval_; mark <= upTo; mark += interval_)
        due.push_back(mark);
    // Headlines kept from an earlier run are no reason to wait for the mark.
    if (firstSecond_ >= 0 && firstSecond_ <= upTo) {
        // A first headline whose second has already passed is moved to after + 1 rather than lost;
        // if it falls on a mark, it is not added twice.
        const int first = std::max(firstSecond_, after + 1);
        if (!std::binary_search(due.begin(), due.end(), first))
            due.insert(std::lower_bound(due.begin(), due.end(), first), first);
        if (int(due.size()) > kMostAtOnce)
            due.erase(due.begin());
    }
    return due;
}

std::vector<Headline> HeadlineDesk::makeDue(const std::vector<int>& watched, int after, int upTo)
{
    std::vector<Headline> out;
    const std::vector<int> due = dueIn(after, upTo);
    if (due.empty())
        return out;
    std::vector<int> pool;
    for (int i : watched) {
        const auto k = universe_.at(i).kind;
        if (k == InstrumentKind::Equity)
            pool.push_back(i);
    }
    // The fallback draws from indices 0 to 35, so the universe needs at least 36 instruments.
    if (pool.empty())
        for (int i = 0; i < 36; ++i)
            pool.push_back(i);
    out.reserve(due.size());
    // None of the batch is published yet, so make does not see the earlier ones; publish raises an
    // id that would not be the newest.
    for (const int second : due)
        out.push_back(make(pool, second));
    return out;
}

Headline HeadlineDesk::make(const std::vector<int>& pool, int second)
{
    const int tmpl = rng_.range(0, int(std::size(kHeadlineTemplates)) - 1);
    const std::string a = universe_.at(pool[size_t(rng_.range(0, int(pool.size()) - 1))]).symbol;
    // Drawn even when the template names one symbol, so a headline takes the same three draws
    // whichever template comes up.
    std::string b = universe_.at(pool[size_t(rng_.range(0, int(pool.size()) - 1))]).symbol;
    Headline h = next({a}, {});
    // At its mark, but never before the newest: ids keep to the order of their stamps.
    int64_t at = int64_t(second) * 1000000;
    if (!headlines_.empty() && headlines_.back().day == h.day)
        at = std::max(at, headlines_.back().timeUs);
    // Only moves the stamp back from now: a mark at second 120 handled at second 130 is stamped
    // 120, with its id computed again to match. A mark ahead of the clock keeps the present time.
    if (at < h.timeUs) {
        h.timeUs = at;
        h.storyId = std::max(lastId_ + 1, (h.day * 86400 + at / 1000000) * kIdsPerSecond + 1);
    }
    char text[256];
    const char* t = kHeadlineTemplates[tmpl];
    if (std::strstr(t, "%s and %s") && b != a) {
        std::snprintf(text, sizeof text, t, a.c_str(), b.c_str());
        h.symbols.push_back(b);
    } else if (std::strstr(t, "%s and %s")) {
        std::snprintf(text, sizeof text, "%s in partnership talks, sources say", a.c_str());
    } else {
        std::snprintf(text, sizeof text, t, a.c_str());
    }
    h.text = text;
    return h;
}

// Does not reserve the id: two calls in the same second without a publish between them return the
// same one. On day 20000 at second 120 the formula gives 1728000120000001, and lastId_ + 1 takes
// over once that is used.
Headline HeadlineDesk::next(std::vector<std::string> symbols, std::string text) const
{
    Headline h;
    h.day = clock_.daysSinceEpoch();
    h.timeUs = clock_.timeOfDayUs();
    h.storyId = std::max(lastId_ + 1, (h.day * 86400 + clock_.secondOfDay()) * kIdsPerSecond + 1);
    h.symbols = std::move(symbols);
    h.text = std::move(text);
    return h;
}

const Headline& HeadlineDesk::publish(Headline h)
{
    // Stamped by next() before anything later was published: its id is still the newest.
    h.storyId = std::max(h.storyId, lastId_ + 1);
    lastId_ = h.storyId;
    // Any published headline, a client's included, cancels the scheduled first one.
    firstSecond_ = -1;
    const int64_t yesterday = clock_.daysSinceEpoch() - 1;
    // Testing the front is enough because the days ascend with the ids.
    if (!headlines_.empty() && headlines_.front().day < yesterday)
        headlines_.erase(headlines_.begin(),
                         std::find_if(headlines_.begin(), headlines_.end(),
                                      [yesterday](const Headline& k) { return k.day >= yesterday; }));
    headlines_.push_back(std::move(h));
    // The reference holds until the next publish or keep changes the list.
    return headlines_.back();
}

void HeadlineDesk::keep(std::vector<Headline> kept)
{
    const int64_t today = clock_.daysSinceEpoch();
    std::erase_if(kept, [today](const Headline& h) { return h.day < today - 1 || h.day > today; });
    // Noted headlines go ahead of the desk's own; the stable sort keeps that order among equal
    // ids, so the noted one survives the removal of duplicates.
    kept.insert(kept.end(), std::make_move_iterator(headlines_.begin()), std::make_move_iterator(headlines_.end()));
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Headline& a, const Headline& b) { return a.storyId < b.storyId; });
    // An id names one story: the first noted of it holds.
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Headline& a, const Headline& b) { return a.storyId == b.storyId; }),
               kept.end());
    headlines_ = std::move(kept);
    if (!headlines_.empty())
        lastId_ = std::max(lastId_, headlines_.back().storyId);
}

// A binary search, which needs the ids ascending. The pointer is good until the list next changes.
const Headline* HeadlineDesk::story(int64_t id) const
{
    auto it = std::lower_bound(headlines_.begin(), headlines_.end(), id,
                               [](const Headline& h, int64_t v) { return h.storyId < v; });
    return it != headlines_.end() && it->storyId == id ? &*it : nullptr;
}

int HeadlineDesk::storyCount(const std::string& symbol) const
{
    const int64_t today = clock_.daysSinceEpoch();
    int n = 0;
    // Yesterday's headlines are still in the list, so the day has to be checked here.
    for (const auto& h : headlines_)
        if (h.day == today)
            n += int(std::count(h.symbols.begin(), h.symbols.end(), symbol));
    return n;
}

} // namespace nyro
