#pragma once

#include "controls/history/livetradereader.h"
#include "platform/oledatetime.h"

#include <cstdint>

namespace halv {

// Where a live trade goes among interval bars, which are stamped with the end
// of their interval: into the last bar, or into a new one. Both windows place
// their bars by it; each keeps its own rows.
class LiveBarPlacer {
public:
    struct Place {
        bool update = false; // into the last bar
        OleDateTime stamp;   // else: the new bar's stamp
    };
    // t: a timed trade; interval > 0 seconds; last: the last bar's stamp, or
    // nullptr without a last bar. A trade at exactly the last bar's stamp
    // opens the next bar; one of an earlier day goes into the last bar; the
    // day's last bar is stamped 00:00:00 of the next day.
    Place Locate(const LiveTrade& t, int interval, const OleDateTime* last);

private:
    // The last bar's date and seconds: live trades come in runs of one bar.
    double m_barStamp = -1e300;
    int m_barKey = 0, m_barSeconds = 0;
    // The trade's day, read once per run of one day.
    double m_tradeDay = -1e300;
    bool m_tradeDayValid = false;
    int m_tradeKey = 0;
};

// A trade folded into an interval bar: it widens the range and closes the
// bar, its size adds up (to 2^63-1 at most); the day's volume comes with it.
// A refused or empty size or volume leaves the bar's own (a feed may send
// only the fields that changed), and a count the bar lacks (noCount) takes
// the trade's. t: a priced trade.
template <typename Bar>
void FoldIntervalTrade(Bar& bar, const LiveTrade& t, int64_t noCount)
{
    WidenBar(bar, t.price);
    bar.close = t.price;
    if (!t.Refused(TradeUpdateField::TradeSize)) {
        if (bar.size == noCount)
            bar.size = t.size;
        else if (__builtin_add_overflow(bar.size, t.size, &bar.size))
            bar.size = INT64_MAX;
    }
    if (t.Reads(TradeUpdateField::TotalVolume))
        bar.totalVolume = t.totalVolume;
}

// A new interval bar of one trade. A refused or empty volume is no number:
// the bar has none (noCount), never the last bar's nor a made-up 0.
template <typename Bar>
void OpenIntervalBar(Bar& bar, const LiveTrade& t, int64_t noCount)
{
    bar.open = bar.high = bar.low = bar.close = t.price;
    bar.size = t.Refused(TradeUpdateField::TradeSize) ? noCount : t.size;
    bar.totalVolume = t.Reads(TradeUpdateField::TotalVolume) ? t.totalVolume : noCount;
}

} // namespace halv
