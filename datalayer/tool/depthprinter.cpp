/*
 * Turns a depth book into text: a header with the server time, the market state and the maker
 * count, then the bid side and the ask side, each read from its sorted list and broken into a new
 * tier wherever the price changes.
 */
#include "depthprinter.h"

#include "datalayer/l2datastore.h"
#include "datalayer/l2symbolrec.h"
#include "platform/leadingnumber.h"

#include <cstdio>

namespace halv {

namespace {

void AppendSide(std::string& out, const CL2SymbolRec& record, bool bidSide, int maxTiers)
{
    // Equal prices must stand together in this list, because a tier is found only by comparing an
    // entry with the one before it.
    const int list = bidSide ? kL2BidBySizeDown : kL2AskBySizeDown;
    const int rows = record.CountQuoted(bidSide);
    char buf[160];
    int tier = 0;
    double price = 0;
    for (int i = 0; i < rows; ++i) {
        const CL2MMIDRec* e = record.GetEntry(list, i);
        if (!e)
            break;
        const double p = bidSide ? e->bid : e->ask;
        // The test on i opens the first tier even when its price equals the initial 0.
        if (i == 0 || p != price) {
            // Tested only when a new price begins, so the last permitted tier still gets its
            // remaining makers.
            if (maxTiers > 0 && tier == maxTiers)
                break;
            ++tier;
            price = p;
            out += CFormat("%s%s %2d %12.4f ", i ? "\n" : "", bidSide ? "BID" : "ASK", tier, p);
        }
        std::snprintf(buf, sizeof buf, " %s %lld%s", e->mmid, static_cast<long long>(bidSide ? e->bidSize : e->askSize),
                      e->IsClosed() ? "(L)" : "");
        out += buf;
    }
    if (tier == 0)
        out += bidSide ? "BID  -" : "ASK  -";
    out += '\n';
}

} // namespace

std::string DepthPrinter::Format(const CL2DataStore& store, const CL2SymbolRec& record, int maxTiers)
{
    std::string out = "== ";
    out += record.symbol();
    const int64_t t = store.GetServerTime();
    char buf[96];
    // Hours start at the 10^10 digit: 93015000000 prints as 09:30:15.
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d market %s, %d makers%s ==\n", int(t / 10000000000LL),
                  int(t / 100000000 % 100), int(t / 1000000 % 100), store.IsMarketOpen() ? "open" : "closed",
                  record.GetCount(kL2ByMMID), record.IsSpread() ? ", spread" : "");
    out += buf;
    AppendSide(out, record, true, maxTiers);
    AppendSide(out, record, false, maxTiers);
    return out;
}

} // namespace halv
