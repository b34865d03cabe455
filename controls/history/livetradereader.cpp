/*
 * Turns the split fields of one feed line into a LiveTrade in which a bad field costs its own
 * value and never the trade. A field that does not read leaves a default and, for most fields, a
 * bit in blank or refused, which Report later compares with the bits already logged. Between lines
 * the reader keeps only the last date that parsed and the fields already reported. The trade's
 * contents are a view into the caller's text, so that text must outlive the trade.
 */
#include "controls/history/livetradereader.h"

#include "controls/history/historyprotocol.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

namespace halv {

namespace TUF = TradeUpdateField;

namespace {

// Field numbers serve as shift counts in 32-bit masks, and Report tests bit Count itself, so 31 is
// the highest field number that fits.
static_assert(TUF::Count < 32, "one bit a field");

// Up to four one-byte codes in hexadecimal: eight digits at most.
bool ReadsAsConditionCodes(std::string_view text)
{
    text = TrimCSpace(text);
    if (text.size() > 8)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    // Blank text gets here as well, so a trade without conditions is not refused.
    return true;
}

struct PriceField {
    int field;
    double LiveTrade::*member;
};
struct CountField {
    int field;
    int64_t LiveTrade::*member;
};
struct IntegerField {
    int field;
    int LiveTrade::*member;
};

constexpr PriceField kPriceFields[] = {
    {TUF::TradePrice, &LiveTrade::price}, {TUF::Bid, &LiveTrade::bid},   {TUF::Ask, &LiveTrade::ask},
    {TUF::High, &LiveTrade::high},        {TUF::Low, &LiveTrade::low},   {TUF::Open, &LiveTrade::open},
    {TUF::Close, &LiveTrade::close}};
constexpr CountField kCountFields[] = {
    {TUF::TradeSize, &LiveTrade::size},     {TUF::TotalVolume, &LiveTrade::totalVolume},
    {TUF::BidSize, &LiveTrade::bidSize},    {TUF::AskSize, &LiveTrade::askSize},
    {TUF::TickId, &LiveTrade::tickId},      {TUF::OpenInterest, &LiveTrade::openInterest}};
constexpr IntegerField kIntegerFields[] = {{TUF::FractionDisplayCode, &LiveTrade::fractionDisplayCode},
                                           {TUF::TradeMarketCenter, &LiveTrade::tradeMarketCenter},
                                           {TUF::BidMarketCenter, &LiveTrade::bidMarketCenter},
                                           {TUF::AskMarketCenter, &LiveTrade::askMarketCenter}};

} // namespace

OleDateTime LiveTrade::Stamp() const
{
    // The microseconds are dropped, and a trade without a time stamps as midnight of its day.
    return OleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), hour, minute, second);
}

bool LiveTradeReader::Read(const std::vector<std::string_view>& f, LiveTrade& t)
{
    // The direct f[...] reads below rely on this check. On false the caller's trade is left
    // untouched.
    if (f.size() <= size_t(TUF::MessageContents))
        return false;
    // A caller may reuse one trade for many lines; without the reset, old refused and blank bits
    // would stay set.
    t = LiveTrade();
    t.contents = f[TUF::MessageContents];
    // One loop a kind of value: each check is then inlined once. A value is
    // read first; only one that does not read is looked at again, for being
    // blank (no value, no refusal).
    for (const auto& [n, member] : kPriceFields) {
        const std::string_view text = FieldAt(f, size_t(n));
        if (!ReadsAsFeedPrice(text, &(t.*member))) {
            t.*member = 0;
            (TrimCSpace(text).empty() ? t.blank : t.refused) |= 1u << n;
        }
    }
    for (const auto& [n, member] : kCountFields) {
        const std::string_view text = FieldAt(f, size_t(n));
        if (!ReadsAsFeedCount(text, kMaxFeedCount, &(t.*member))) {
            t.*member = 0;
            (TrimCSpace(text).empty() ? t.blank : t.refused) |= 1u << n;
        }
    }
    for (const auto& [n, member] : kIntegerFields) {
        const std::string_view text = FieldAt(f, size_t(n));
        int32_t v = 0;
        // A negative number reads as an integer but is still refused: "-3" gives -1 and a refused
        // bit, while a blank field keeps 0 and gets a blank bit.
        if (ReadsAsFeedInteger(text, &v) && v >= 0) {
            t.*member = v;
        } else if (!TrimCSpace(text).empty()) {
            t.*member = -1;
            t.refused |= 1u << n;
        } else {
            t.blank |= 1u << n;
        }
    }
    // The loop's -1 marks a refused market center; a display code falls back to 0 instead, and its
    // refused bit stays.
    if (t.fractionDisplayCode < 0)
        t.fractionDisplayCode = 0;
    t.conditions = FieldAt(f, size_t(TUF::TradeConditions));
    if (!ReadsAsConditionCodes(t.conditions)) {
        t.conditions = {};
        t.refused |= 1u << TUF::TradeConditions;
    }
    // A time of day with or without its seconds, with or without a fraction.
    FeedTimeOfDay time;
    if (ReadFeedTime(f[TUF::TradeTime], &time)) {
        t.hour = time.hour, t.minute = time.minute, t.second = time.second, t.microseconds = time.microseconds;
        t.timed = true;
    } else {
        (TrimCSpace(f[TUF::TradeTime]).empty() ? t.blank : t.refused) |= 1u << TUF::TradeTime;
    }
    // A date that does not read is the session's day: the trade is kept.
    const std::string_view date = f[TUF::TradeDate];
    // The empty test matters before the first date has parsed: m_dateText is then empty too, and a
    // blank date would match it and take an unset m_date.
    if (!date.empty() && date == m_dateText) {
        t.day = m_date;
        t.dated = true;
    } else if (ParseTradeDay(date, t.day)) {
        t.dated = true;
        // The text is copied because the view belongs to the current line. Only dates that parsed
        // get here, so a bad one never becomes the cached day.
        m_dateText.assign(date);
        m_date = t.day;
    } else {
        // Nothing is cached here and dated stays false, so the session's day is asked for again on
        // the next such line.
        t.day = LiveTradeDay(std::string_view());
    }
    return true;
}

void LiveTradeReader::Report(const LiveTrade& t)
{
    // Keeps only bits not yet logged: refused 0b0110 with m_said 0b0010 leaves 0b0100.
    const uint32_t fresh = t.refused & ~m_said;
    if (!fresh)
        return;
    m_said |= fresh;
    for (int n = 1; n <= TUF::Count; ++n) {
        if (!((fresh >> n) & 1u))
            continue;
        // Fields count from 1 and the name table from 0. The name is a view, so it is printed with
        // its length.
        const std::string_view name = TradeUpdateFields[size_t(n - 1)];
        const char* cost = n == TUF::TradeTime
                               ? "the trade shows without a time, adds no chart tick and counts in the current bar"
                           : n == TUF::TradePrice ? "the trade shows without a price, adds no tick and changes no bar"
                                                  : "the value reads as empty, the trade is kept";
        qCWarning(m_category, "a live trade's \"%.*s\" held a value no market gives (said once for this field): %s",
                  int(name.size()), name.data(), cost);
    }
}

} // namespace halv
