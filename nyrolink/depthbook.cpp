/*
 * Simulates a per-maker depth book around a symbol's inside quote. The first call to follow picks
 * the makers and gives them opening quotes; that call and every later one then run the bid side
 * and the ask side against the current quote and hand back the indexes of the makers that changed,
 * which appendLine can turn into feed text. Random choices come from one generator seeded in the
 * constructor, so a book repeats itself only if it is given the same quotes in the same order of
 * calls. Spreads take a separate path throughout, because a price at or below zero is valid for
 * them and cannot stand for a missing quote.
 */
#include "nyrolink/depthbook.h"

#include "nyrolink/marketengine.h"
#include "nyrolink/sessionclock.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nyro {

namespace {

// Row order matters: init sorts the row numbers it drew, so makers appear in a book in table
// order, which is alphabetic by id. Adding, removing or moving rows also changes which makers a
// given seed picks.
struct MakerEntry {
    const char* id;
    const char* name;
};

// Invented firms; ids of at most 4 characters, one shorter than that.
constexpr MakerEntry kMakers[] = {
    {"ALBA", "Albatross Capital Markets"}, {"BRKN", "Brookline Execution"},
    {"CORV", "Corvid Trading"},            {"DUNE", "Dunmore Securities"},
    {"ELMT", "Elmstead Partners"},         {"FJRD", "Fjordline Brokerage"},
    {"GRNT", "Granite Ridge Trading"},     {"HRBR", "Harbor Row Securities"},
    {"IVRY", "Ivory Gate Markets"},        {"JADE", "Jadestone Capital"},
    {"KSTL", "Kestrel Liquidity"},         {"LARK", "Larkspur Execution"},
    {"MRSH", "Marsh Creek Securities"},    {"NVLA", "Novella Trading"},
    {"OSPR", "Osprey Markets"},            {"PLVR", "Plover Street Securities"},
    {"QUIL", "Quillon Partners"},          {"RVEN", "Ravenna Capital"},
    {"SLTE", "Slate Harbor Trading"},      {"TERN", "Tern Island Securities"},
    {"UMBR", "Umbra Execution"},           {"VRDE", "Verde Markets"},
    {"WREN", "Wrenfield Brokerage"},       {"ZQ", "Zephyr Quote Systems"},
};
constexpr int kMakerCount = int(std::size(kMakers));

// Re-quotes land 0 to 4 ticks behind, so the inside can run some ticks away before a maker is
// forced to follow it.
constexpr int kMaxBehind = 8; // ticks a maker may stand behind the inside

} // namespace

// The tick must not be zero, since round divides by it. The lot is raised to at least 1 so that
// drawn sizes stay above zero.
DepthBook::DepthBook(uint64_t seed, uint64_t symbolKey, bool spread, double tick, int sizeLot)
    : rng_(FeedRandom::mix(seed ^ 0x64657074ULL) ^ symbolKey),
      spread_(spread), tick_(tick), sizeLot_(std::max(1, sizeLot))
{
}

std::string_view DepthBook::makerName(std::string_view id)
{
    for (const auto& m : kMakers)
        if (id == m.id)
            return m.name;
    // An unknown id gives an empty view; a found name points into the static table and stays
    // valid.
    return {};
}

double DepthBook::round(double v) const { return std::round(v / tick_) * tick_; }

// Half a tick of slack absorbs floating-point error: prices on the same grid step match, and
// neighbouring steps do not.
bool DepthBook::same(double a, double b) const { return std::fabs(a - b) < tick_ / 2; }

// Each call advances the shared generator, so an added or dropped call shifts every later draw of
// the book.
int DepthBook::lotSize() { return rng_.range(1, 20) * sizeLot_; }

void DepthBook::init(const QuoteState& s, int64_t nowUs)
{
    ready_ = true;
    // Distinct makers: a partial shuffle of the pool.
    int pool[kMakerCount];
    for (int i = 0; i < kMakerCount; ++i)
        pool[i] = i;
    const int active = spread_ ? 4 : rng_.range(5, 9);
    const int count = active + (spread_ ? 0 : 1);
    // Slot i swaps only with itself or a later slot, so a maker already picked cannot be picked
    // again.
    for (int i = 0; i < count; ++i)
        std::swap(pool[i], pool[rng_.range(i, kMakerCount - 1)]);
    std::sort(pool, pool + count);
    // For a spread, -1 matches no index, so no maker gets the closed position.
    const int closed = spread_ ? -1 : rng_.range(0, count - 1);
    for (int i = 0; i < count; ++i) {
        MakerQuote m;
        m.id = kMakers[pool[i]].id;
        m.bidTimeUs = m.askTimeUs = nowUs;
        if (i == closed) {
            // A closed position: a stale bid well behind, no ask.
            m.condition = 'L';
            // With a tick of 0.01, a bid of 10.00 gives 9.95, while a bid of 0.03 gives -0.02 and
            // the quote is withdrawn below.
            m.bid = round(s.bid - 5 * tick_);
            m.bidSize = sizeLot_;
            if (m.bid <= 0) {
                m.bid = 0;
                m.bidSize = 0;
                m.bidQuoted = false;
            }
            m.ask = 0;
            m.askSize = 0;
            m.askQuoted = false;
        } else {
            m.bid = round(s.bid - rng_.range(0, 4) * tick_);
            m.ask = round(s.ask + rng_.range(0, 4) * tick_);
            m.bidSize = lotSize();
            m.askSize = lotSize();
            if (!spread_ && m.bid <= 0) {
                m.bid = 0;
                m.bidSize = 0;
                m.bidQuoted = false;
            }
            if (!spread_ && m.ask <= 0) {
                m.ask = 0;
                m.askSize = 0;
                m.askQuoted = false;
            }
        }
        makers_.push_back(std::move(m));
    }
}

std::vector<int> DepthBook::follow(const QuoteState& s, int64_t nowUs, bool update)
{
    std::vector<bool> changed;
    if (!ready_) {
        init(s, nowUs);
        changed.assign(makers_.size(), true);
        // Opening quotes are fresh, so the random re-quote is skipped. Both sides still run: they
        // clear a side that has no inside and make sure a maker stands at the inside.
        update = false;
    } else {
        changed.assign(makers_.size(), false);
    }
    followBid(s, nowUs, update, changed);
    followAsk(s, nowUs, update, changed);
    std::vector<int> out;
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i])
            out.push_back(int(i));
    return out;
}

// Shared by both sides through a pointer to the side's quoted flag. Half the calls do nothing;
// otherwise an absent quote returns half the time, and a standing one is pulled one time in ten or
// else re-priced.
template <class Pull, class QuoteAt>
void DepthBook::requoteOne(bool MakerQuote::*quoted, Pull& pull, QuoteAt& quoteAt, std::vector<bool>& changed)
{
    // A maker at random may re-quote or pull the side on its own.
    if (!rng_.chance(0.5))
        return;
    const int j = rng_.range(0, int(makers_.size()) - 1);
    MakerQuote& m = makers_[size_t(j)];
    if (!active(m))
        return;
    if (!(m.*quoted)) {
        if (rng_.chance(0.5)) {
            quoteAt(m, rng_.range(0, 4));
            changed[size_t(j)] = true;
        }
    } else if (rng_.chance(0.1)) {
        pull(m);
        changed[size_t(j)] = true;
    } else {
        quoteAt(m, rng_.range(0, 4));
        changed[size_t(j)] = true;
    }
}

void DepthBook::standAtInside(bool bidSide, double inside, int level1Size, int64_t nowUs, std::vector<bool>& changed)
{
    // Someone always stands at the inside, with the level-1 size.
    double MakerQuote::*const price = bidSide ? &MakerQuote::bid : &MakerQuote::ask;
    int MakerQuote::*const size = bidSide ? &MakerQuote::bidSize : &MakerQuote::askSize;
    int64_t MakerQuote::*const timeUs = bidSide ? &MakerQuote::bidTimeUs : &MakerQuote::askTimeUs;
    bool MakerQuote::*const quoted = bidSide ? &MakerQuote::bidQuoted : &MakerQuote::askQuoted;
    const auto better = [bidSide](double a, double b) { return bidSide ? a > b : a < b; };
    int best = -1;
    for (int i = 0; i < int(makers_.size()); ++i) {
        const MakerQuote& m = makers_[size_t(i)];
        if (!active(m))
            continue;
        if (m.*quoted && same(m.*price, inside))
            return;
        // Falls back to the first active maker, prefers a quoted one to an unquoted one, then the
        // price nearest the inside. With bids at 9.97 and 9.99 and an inside of 10.00, the maker
        // at 9.99 moves up.
        if (best < 0
            || (m.*quoted
                && (!(makers_[size_t(best)].*quoted) || better(m.*price, makers_[size_t(best)].*price))))
            best = i;
    }
    if (best >= 0) {
        MakerQuote& m = makers_[size_t(best)];
        m.*price = inside;
        m.*size = level1Size > 0 ? level1Size : lotSize();
        m.*quoted = true;
        m.*timeUs = nowUs;
        changed[size_t(best)] = true;
    }
}

void DepthBook::followBid(const QuoteState& s, int64_t nowUs, bool update, std::vector<bool>& changed)
{
    const double inside = round(s.bid);
    const bool hasInside = spread_ || inside > 0;
    auto pull = [&](MakerQuote& m) {
        // A spread keeps its last price here, as zero would be a real price; the cleared flag
        // alone marks the quote as gone.
        if (!spread_)
            m.bid = 0;
        m.bidSize = 0;
        m.bidQuoted = false;
        m.bidTimeUs = nowUs;
    };
    auto quoteAt = [&](MakerQuote& m, int behind) {
        m.bid = round(inside - behind * tick_);
        m.bidSize = lotSize();
        m.bidQuoted = true;
        m.bidTimeUs = nowUs;
        // Near zero a step back can leave no valid price: an inside of 0.02 quoted 3 behind gives
        // -0.01, so the bid is pulled instead.
        if (!spread_ && m.bid <= 0)
            pull(m);
    };
    const int n = int(makers_.size());
    if (!hasInside) {
        for (int i = 0; i < n; ++i)
            if (makers_[size_t(i)].bidQuoted) {
                pull(makers_[size_t(i)]);
                changed[size_t(i)] = true;
            }
        return;
    }
    for (int i = 0; i < n; ++i) {
        MakerQuote& m = makers_[size_t(i)];
        if (!m.bidQuoted)
            continue;
        if (!active(m)) {
            // A closed position never stands at or above the inside.
            if (m.bid > inside - tick_ / 2) {
                m.bid = round(inside - 5 * tick_);
                m.bidTimeUs = nowUs;
                if (!spread_ && m.bid <= 0)
                    pull(m);
                changed[size_t(i)] = true;
            }
            // The distance limit below is skipped for a closed position, so its stale bid may fall
            // far behind.
            continue;
        }
        if (m.bid > inside + tick_ / 2) {
            quoteAt(m, rng_.range(0, 3));
            // With an inside of 10.00 and a tick of 0.01, a bid of 9.92 is 8 ticks behind and
            // stays, while 9.91 is 9 behind and is brought back to within 1 to 4 ticks.
            changed[size_t(i)] = true;
        } else if (m.bid < inside - (kMaxBehind + 0.5) * tick_) {
            quoteAt(m, rng_.range(1, 4));
            changed[size_t(i)] = true;
        }
    }
    if (update)
        requoteOne(&MakerQuote::bidQuoted, pull, quoteAt, changed);
    // Runs last, because the steps before it may have moved or pulled the maker that stood at the
    // inside.
    standAtInside(true, inside, s.bidSize, nowUs, changed);
}

// Mirrors followBid with the directions reversed. It must run after the bid side, since both draw
// from the same generator and swapping them would change the book a seed produces.
void DepthBook::followAsk(const QuoteState& s, int64_t nowUs, bool update, std::vector<bool>& changed)
{
    const double inside = round(s.ask);
    const bool hasInside = spread_ || inside > 0;
    auto pull = [&](MakerQuote& m) {
        if (!spread_)
            m.ask = 0;
        m.askSize = 0;
        m.askQuoted = false;
        m.askTimeUs = nowUs;
    };
    auto quoteAt = [&](MakerQuote& m, int behind) {
        m.ask = round(inside + behind * tick_);
        m.askSize = lotSize();
        m.askQuoted = true;
        m.askTimeUs = nowUs;
        if (!spread_ && m.ask <= 0)
            pull(m);
    };
    const int n = int(makers_.size());
    if (!hasInside) {
        for (int i = 0; i < n; ++i)
            if (active(makers_[size_t(i)]) && makers_[size_t(i)].askQuoted) {
                pull(makers_[size_t(i)]);
                changed[size_t(i)] = true;
            }
        return;
    }
    for (int i = 0; i < n; ++i) {
        MakerQuote& m = makers_[size_t(i)];
        if (!m.askQuoted || !active(m)) // a closed position quotes no ask
            continue;
        if (m.ask < inside - tick_ / 2) {
            quoteAt(m, rng_.range(0, 3));
            changed[size_t(i)] = true;
        } else if (m.ask > inside + (kMaxBehind + 0.5) * tick_) {
            quoteAt(m, rng_.range(1, 4));
            changed[size_t(i)] = true;
        }
    }
    if (update)
        requoteOne(&MakerQuote::askQuoted, pull, quoteAt, changed);
    standAtInside(false, inside, s.askSize, nowUs, changed);
}

void DepthBook::appendLine(std::string& out, char kind, std::string_view symbol, const MakerQuote& m,
                           std::string_view date, int decimals) const
{
    char buf[64];
    out += kind;
    out += ',';
    out += symbol;
    out += ',';
    out += m.id;
    // + 0.0 turns a negative zero into "0.00".
    out += halv::CFormat(",%.*f,%.*f,%d,%d,", decimals, m.bid + 0.0, decimals, m.ask + 0.0, m.bidSize, m.askSize);
    SessionClock::appendTime(out, m.bidTimeUs, true);
    out += ',';
    out += date;
    // The condition goes out as two hex digits of its character code, so 'L' is sent as 4C.
    std::snprintf(buf, sizeof buf, ",%02X,", static_cast<unsigned char>(m.condition));
    out += buf;
    SessionClock::appendTime(out, m.askTimeUs, true);
    out += m.bidQuoted ? ",T" : ",F";
    out += m.askQuoted ? ",T,\n" : ",F,\n";
}

} // namespace nyro
