#pragma once

// The one reader of live trades for time and sales and the chart: a split
// update or summary line of TradeUpdateFields becomes a checked trade whose
// refused fields are named, so each window decides only what it stores.

#include "controls/history/tradeupdatefields.h"
#include "platform/oledatetime.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

// One live trade (or quote change) as read; a refused field reads as 0 or
// empty and its bit is set.
struct LiveTrade {
    std::string_view contents; // "Message Contents"
    // The time of day; 0 when refused.
    int hour = 0, minute = 0, second = 0, microseconds = 0;
    // The trade's own day when its date reads, else the session's day.
    OleDateTime day;
    bool timed = false; // a time of day read (an empty one is none, not a refusal)
    bool dated = false; // day is the line's own date; one that does not read is no refusal
    double price = 0, bid = 0, ask = 0, high = 0, low = 0, open = 0, close = 0;
    int64_t size = 0, totalVolume = 0, bidSize = 0, askSize = 0, tickId = 0, openInterest = 0;
    int fractionDisplayCode = 0;
    // Market center numbers; -1 when refused.
    int tradeMarketCenter = 0, bidMarketCenter = 0, askMarketCenter = 0;
    std::string_view conditions; // hexadecimal codes; empty when refused
    uint32_t refused = 0;        // bit n: TradeUpdateField n
    uint32_t blank = 0;          // bit n: TradeUpdateField n was empty or missing (no value)

    bool Refused(int field) const { return (refused >> field) & 1u; }
    // A value that read: neither blank nor refused.
    bool Reads(int field) const { return !(((refused | blank) >> field) & 1u); }
    // A tick id that names a trade: an empty field, one that does not read
    // or 0 is no id (a feed may send only the fields that changed).
    bool HasTickId() const { return Reads(TradeUpdateField::TickId) && tickId != 0; }
    // A day's volume that says something: a feed that counts none sends 0.
    bool HasVolume() const { return Reads(TradeUpdateField::TotalVolume) && totalVolume != 0; }
    // A chart tick needs a time and a price; a new bar too. A trade without a
    // time is still a row (its time empty) and counts in the current bar.
    bool Timed() const { return timed; }
    // An empty price is none either: a trade at 0 would be a made-up price.
    bool Priced() const { return Reads(TradeUpdateField::TradePrice); }
    bool Holds(char c) const { return contents.find(c) != std::string_view::npos; }
    // Trades that count: "C", or "E" and "O" when extended trades are kept.
    bool IsTrade(bool extended) const { return Holds('C') || (extended && (Holds('E') || Holds('O'))); }
    // A print of any kind ("C", "E", "O" or "S"), as a history of ticks
    // holds them; a line without one is a quote change.
    bool IsPrint() const { return Holds('C') || Holds('E') || Holds('O') || Holds('S'); }
    int SecondOfDay() const { return hour * 3600 + minute * 60 + second; }
    // The day and the time of day, to the second.
    OleDateTime Stamp() const;
};

class LiveTradeReader {
public:
    using LogCategory = const QLoggingCategory& (*)();
    explicit LiveTradeReader(LogCategory category) : m_category(category) {}

    // Reads a split "Q" or "P" line (field 0 the kind). False when it is too
    // short to hold its message contents: nothing is read then.
    bool Read(const std::vector<std::string_view>& f, LiveTrade& out);

    // Says once per field in the log that a value of it was refused, and
    // what that costs: a trade without a time shows with an empty time,
    // adds no chart tick and counts in the current interval bar; one without
    // a price shows with an empty price but adds no tick and changes no bar;
    // any other value reads as empty.
    void Report(const LiveTrade& trade);

private:
    LogCategory m_category;
    uint32_t m_said = 0;
    // Trades come in runs of one day: a date is read once per run.
    std::string m_dateText;
    OleDateTime m_date;
};

// A bar's range widened by a price; a bound the bar lacks (NaN, a refused
// value) becomes the price.
template <typename Bar>
void WidenBar(Bar& bar, double price)
{
    if (!(bar.high >= price))
        bar.high = price;
    if (!(bar.low <= price))
        bar.low = price;
}

// A trade folded into the daily bar of its day, as both windows keep them: it
// closes the bar; a regular trade ("C") brings the day's high, low and open
// (its own price where the feed has none yet), any other widens the bar's
// range; the day's volume and open interest come with the line. A refused
// or empty value leaves the bar's own; a trade without a price changes nothing.
template <typename Bar>
void FoldDailyTrade(Bar& bar, const LiveTrade& t)
{
    namespace TUF = TradeUpdateField;
    if (!t.Priced())
        return;
    bar.close = t.price;
    if (t.Reads(TUF::TotalVolume))
        bar.totalVolume = t.totalVolume;
    if (t.Reads(TUF::OpenInterest))
        bar.openInterest = t.openInterest;
    const bool range = t.Reads(TUF::High) && t.Reads(TUF::Low) && t.Reads(TUF::Open);
    if (t.Holds('C') && range) {
        bar.high = t.high;
        bar.low = t.low;
        bar.open = t.open;
        if (bar.high == 0 && bar.low == 0 && bar.open == 0 && t.price != 0)
            bar.high = bar.low = bar.open = t.price;
    } else {
        WidenBar(bar, t.price);
    }
}

} // namespace halv
