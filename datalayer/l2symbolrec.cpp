/*
 * Applies maker quotes to one symbol's book and keeps nine sorted arrays of pointers to the same
 * entries. UpdateEntry finds the maker by binary search in the id array, overwrites its entry in
 * place and moves it only in the arrays of a side whose sort keys changed; a new maker goes into
 * all nine. The entries belong to m_owned, which only grows, so a pointer from GetEntry lasts as
 * long as the book. Compare defines each order, and searches and inserts are right only while the
 * arrays follow it.
 */
#include "l2symbolrec.h"

#include "platform/leadingnumber.h"
#include "datalayer/l1nameresolver.h"

#include <algorithm>
#include <cstring>

namespace halv {

namespace {

int CompareIds(const char* a, const char* b) { return std::strncmp(a, b, 5); }

template <typename T>
int Ascending(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

CL2SymbolRec::CL2SymbolRec(std::string symbol, bool spread)
    : CSymbolRec(kLevel2, std::move(symbol)), m_spread(spread)
{
    for (auto& list : m_lists)
        list.reserve(200);
}

CL2SymbolRec::~CL2SymbolRec() = default;

CL2MMIDRec* CL2SymbolRec::GetEntry(int list, int i) const
{
    if (list < 0 || list >= kL2ListCount || i < 0 || static_cast<size_t>(i) >= m_lists[list].size())
        return nullptr;
    return m_lists[list][static_cast<size_t>(i)];
}

int CL2SymbolRec::GetCount(int list) const
{
    return list < 0 || list >= kL2ListCount ? 0 : static_cast<int>(m_lists[list].size());
}

int CL2SymbolRec::CountQuoted(bool bidSide) const
{
    int n = 0;
    for (const CL2MMIDRec* e : m_lists[kL2ByMMID])
        n += bidSide ? (e->bidQuoted != 0) : (e->askQuoted != 0);
    return n;
}

int CL2SymbolRec::Compare(int list, const CL2MMIDRec& a, const CL2MMIDRec& b, bool spread)
{
    if (list <= kL2ByMMID || list >= kL2ListCount)
        return CompareIds(a.mmid, b.mmid);
    const bool askSide = list <= kL2AskByTimeDown;
    // Views show the first CountQuoted rows of a side: the quoting makers.
    const bool qa = askSide ? a.askQuoted : a.bidQuoted;
    const bool qb = askSide ? b.askQuoted : b.bidQuoted;
    if (qa != qb)
        return qa ? -1 : 1;
    if (!spread) {
        if (askSide) {
            if (a.ask == 0 || a.IsClosed() || b.ask == 0 || b.IsClosed()) {
                // An ask of 0 would otherwise come first as the lowest. With asks 0 and 10.50,
                // both open, ga is false and gb true, so the result 1 puts the 0 behind. Two
                // entries that both rank behind are still ordered by price below.
                const bool ga = a.ask > 0 && !a.IsClosed();
                const bool gb = b.ask > 0 && !b.IsClosed();
                if (ga != gb)
                    return ga ? -1 : 1;
            }
        } else if (a.IsClosed() != b.IsClosed()) {
            return a.IsClosed() ? 1 : -1;
        }
    }
    // The bid side swaps its arguments to put the highest first: bids 10.20 and 10.10 give
    // Ascending(10.10, 10.20) = -1, so 10.20 leads.
    int c = askSide ? Ascending(a.ask, b.ask) : Ascending(b.bid, a.bid);
    if (c)
        return c;
    const int64_t sa = askSide ? a.askSize : a.bidSize;
    const int64_t sb = askSide ? b.askSize : b.bidSize;
    const int64_t ta = askSide ? a.askTime : a.bidTime;
    const int64_t tb = askSide ? b.askTime : b.bidTime;
    // Both sides share the four tie orders: list 3 gives 2 % 4 = 2 and list 7 gives 6 % 4 = 2,
    // oldest first.
    switch ((list - 1) % 4) {
    case 0: // size ascending, newest first
        c = Ascending(sa, sb);
        if (!c)
            c = Ascending(tb, ta);
        break;
    case 1: // size descending, newest first
        c = Ascending(sb, sa);
        if (!c)
            c = Ascending(tb, ta);
        break;
    case 2: // oldest first, size descending
        c = Ascending(ta, tb);
        if (!c)
            c = Ascending(sb, sa);
        break;
    default: // newest first, size descending
        c = Ascending(tb, ta);
        if (!c)
            c = Ascending(sb, sa);
        break;
    }
    // Ids are unique within a book, so two different entries never compare equal and each has one
    // place.
    return c ? c : CompareIds(a.mmid, b.mmid);
}

CL2MMIDRec* CL2SymbolRec::Find(std::string_view mmid) const
{
    CL2MMIDRec key;
    // Cut to 4 characters like the stored ids, so a longer id still finds its entry.
    key.SetMMID(mmid);
    const auto& list = m_lists[kL2ByMMID];
    auto it = std::lower_bound(list.begin(), list.end(), &key, [](const CL2MMIDRec* x, const CL2MMIDRec* y) {
        return CompareIds(x->mmid, y->mmid) < 0;
    });
    return it != list.end() && CompareIds((*it)->mmid, key.mmid) == 0 ? *it : nullptr;
}

void CL2SymbolRec::Insert(int list, CL2MMIDRec* entry)
{
    auto& v = m_lists[list];
    const bool spread = m_spread;
    auto it = std::upper_bound(v.begin(), v.end(), entry, [list, spread](const CL2MMIDRec* x, const CL2MMIDRec* y) {
        return Compare(list, *x, *y, spread) < 0;
    });
    v.insert(it, entry);
}

void CL2SymbolRec::Reposition(int list, CL2MMIDRec* entry)
{
    // One entry moved: take it out and put it back where it belongs now,
    // instead of sorting the whole array.
    auto& v = m_lists[list];
    // Searched by pointer, since the entry's keys have already changed and a binary search could
    // miss it. It must be out before Insert, whose own binary search needs the rest in order.
    auto it = std::find(v.begin(), v.end(), entry);
    if (it != v.end())
        v.erase(it);
    Insert(list, entry);
}

bool CL2SymbolRec::UpdateEntry(const CL2MMIDRec& entry, const MarketMakerNames& names,
                               const CL1NameResolver* markets, unsigned kept)
{
    if (CL2MMIDRec* e = Find(entry.MMID())) {
        // Taken before the overwrite: the price steps and the tests for moving the entry both
        // compare against it.
        const CL2MMIDRec old = *e;
        CL2MMIDRec next = entry;
        // A refused price or size leaves that side as last quoted, price,
        // size and time together: half of a new quote is a quote never made.
        // A side not quoted yet stays unquoted.
        if (kept & (kL2KeepBid | kL2KeepBidSize)) {
            next.bid = old.bid;
            next.bidSize = old.bidSize;
            next.bidTime = old.bidTime;
            next.bidQuoted = old.bidQuoted;
        }
        if (kept & (kL2KeepAsk | kL2KeepAskSize)) {
            next.ask = old.ask;
            next.askSize = old.askSize;
            next.askTime = old.askTime;
            next.askQuoted = old.askQuoted;
        }
        if (kept & kL2KeepDate)
            next.date = old.date;
        // A side that had or has no price has no step to show: a maker quoting
        // again after an empty side is not a move of its whole price.
        const auto step = [](double now, double before, bool nowQuoted, bool beforeQuoted, double last) {
            // An unchanged price, which includes a side kept above, keeps its last step, so a new
            // size alone does not wipe it: an ask going 10.50, 10.25, 10.25 shows -0.25 both
            // times.
            if (now == before)
                return last;
            return nowQuoted && beforeQuoted && now > 0 && before > 0 ? now - before : 0.0;
        };
        next.askChange = step(next.ask, old.ask, next.askQuoted, old.askQuoted, old.askChange);
        next.bidChange = step(next.bid, old.bid, next.bidQuoted, old.bidQuoted, old.bidChange);
        std::memcpy(next.name, old.name, sizeof next.name);
        std::memcpy(next.marketCentreId, old.marketCentreId, sizeof next.marketCentreId);
        std::memcpy(next.marketCentreName, old.marketCentreName, sizeof next.marketCentreName);
        *e = next;
        // Closed entries sort behind on both sides, so a new condition moves the entry in all
        // eight side lists; spread books do not sort by it. The id list needs no move, as the id
        // is what found the entry.
        const bool conditionMoved = !m_spread && old.condition[0] != e->condition[0];
        if (conditionMoved || old.ask != e->ask || old.askSize != e->askSize || old.askTime != e->askTime ||
            old.askQuoted != e->askQuoted)
            for (int list = kL2AskBySizeUp; list <= kL2AskByTimeDown; ++list)
                Reposition(list, e);
        if (conditionMoved || old.bid != e->bid || old.bidSize != e->bidSize || old.bidTime != e->bidTime ||
            old.bidQuoted != e->bidQuoted)
            for (int list = kL2BidBySizeUp; list <= kL2BidByTimeDown; ++list)
                Reposition(list, e);
        PostPaint();
        return false;
    }
    // A new maker has no last good value: a side with a refused price or size
    // shows no quote rather than a tier at 0.
    CL2MMIDRec first = entry;
    if (kept & (kL2KeepBid | kL2KeepBidSize))
        first.bidQuoted = 0;
    if (kept & (kL2KeepAsk | kL2KeepAskSize))
        first.askQuoted = 0;
    if (!first.bidQuoted && !first.askQuoted) {
        PostPaint();
        return false;
    }
    // Each entry has its own allocation, so growth of m_owned leaves the pointers in the lists
    // valid.
    m_owned.push_back(std::make_unique<CL2MMIDRec>(first));
    CL2MMIDRec* e = m_owned.back().get();
    for (int list = 0; list < kL2ListCount; ++list)
        Insert(list, e);
    bool nameUnknown = false;
    auto name = names.find(e->MMID());
    if (name != names.end() && !name->second.empty())
        e->SetName(name->second);
    else
        nameUnknown = true;
    // The shared names are tried first with the centre's id; failing that, the resolver is asked
    // with the id read as a number.
    auto centre = names.find(std::string_view(e->marketCentreId));
    if (centre != names.end())
        e->SetMarketCentreName(centre->second);
    else if (markets)
        e->SetMarketCentreName(markets->ListedMarketName(Atoi(e->marketCentreId)));
    PostPaint();
    return nameUnknown;
}

bool CL2SymbolRec::ApplyName(std::string_view mmid, std::string_view name)
{
    CL2MMIDRec* e = Find(mmid);
    if (!e)
        return false;
    // Names are no sort key, so the entry keeps its place in every list.
    e->SetName(name);
    PostPaint();
    return true;
}

} // namespace halv
