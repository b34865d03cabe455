#include "controls/history/livetradereader.h"

#include "controls/history/historyprotocol.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

namespace halv {

namespace TUF = TradeUpdateField;

namespace {

static_assert(TUF::Count < 32, "one bit a field");

std::string_view FieldAt(const std::vector<std::string_view>& f, int n)
{
    return size_t(n) < f.size() ? f[size_t(n)] : std::string_view();
}

// Up to four one-byte codes in hexadecimal: eight digits at most.
bool ReadsAsConditionCodes(std::string_view text)
{
    text = TrimCSpace(text);
    if (text.size() > 8)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

OleDateTime LiveTrade::Stamp() const
{
    return OleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), hour, minute, second);
}

bool LiveTradeReader::Read(const std::vector<std::string_view>& f, LiveTrade& t)
{
    if (f.size() <= size_t(TUF::MessageContents))
        return false;
    t = LiveTrade();
    t.contents = f[TUF::MessageContents];
    auto refuse = [&t](int n) { t.refused |= 1u << n; };
    auto price = [&](int n, double& value) {
        const std::string_view text = FieldAt(f, n);
        if (!TrimCSpace(text).empty() && !ReadsAsFeedPrice(text, &value)) {
            value = 0;
            refuse(n);
        }
    };
    auto count = [&](int n, int64_t& value) {
        const std::string_view text = FieldAt(f, n);
        if (!TrimCSpace(text).empty() && !ReadsAsFeedCount(text, kMaxFeedCount, &value)) {
            value = 0;
            refuse(n);
        }
    };
    auto integer = [&](int n, int& value) {
        const std::string_view text = FieldAt(f, n);
        int32_t v = 0;
        if (TrimCSpace(text).empty())
            value = 0;
        else if (ReadsAsFeedInteger(text, &v) && v >= 0)
            value = v;
        else
            value = -1, refuse(n);
    };
    price(TUF::TradePrice, t.price);
    price(TUF::Bid, t.bid);
    price(TUF::Ask, t.ask);
    price(TUF::High, t.high);
    price(TUF::Low, t.low);
    price(TUF::Open, t.open);
    price(TUF::Close, t.close);
    count(TUF::TradeSize, t.size);
    count(TUF::TotalVolume, t.totalVolume);
    count(TUF::BidSize, t.bidSize);
    count(TUF::AskSize, t.askSize);
    count(TUF::TickId, t.tickId);
    count(TUF::OpenInterest, t.openInterest);
    integer(TUF::FractionDisplayCode, t.fractionDisplayCode);
    integer(TUF::TradeMarketCenter, t.tradeMarketCenter);
    integer(TUF::BidMarketCenter, t.bidMarketCenter);
    integer(TUF::AskMarketCenter, t.askMarketCenter);
    if (t.fractionDisplayCode < 0)
        t.fractionDisplayCode = 0;
    t.conditions = FieldAt(f, TUF::TradeConditions);
    if (!ReadsAsConditionCodes(t.conditions)) {
        t.conditions = {};
        refuse(TUF::TradeConditions);
    }
    // A time of day with or without its seconds, with or without a fraction.
    FeedTimeOfDay time;
    if (ReadFeedTime(f[TUF::TradeTime], &time)) {
        t.hour = time.hour, t.minute = time.minute, t.second = time.second, t.microseconds = time.microseconds;
        t.timed = true;
    } else if (!TrimCSpace(f[TUF::TradeTime]).empty()) {
        refuse(TUF::TradeTime);
    }
    // A date that does not read is the session's day: the trade is kept.
    const std::string_view date = f[TUF::TradeDate];
    if (!date.empty() && date == m_dateText) {
        t.day = m_date;
        t.dated = true;
    } else if (ParseTradeDay(date, t.day)) {
        t.dated = true;
        m_dateText.assign(date);
        m_date = t.day;
    } else {
        t.day = LiveTradeDay(std::string_view());
    }
    return true;
}

void LiveTradeReader::Report(const LiveTrade& t)
{
    const uint32_t fresh = t.refused & ~m_said;
    if (!fresh)
        return;
    m_said |= fresh;
    for (int n = 1; n <= TUF::Count; ++n) {
        if (!((fresh >> n) & 1u))
            continue;
        const std::string_view name = TradeUpdateFields[size_t(n - 1)];
        const char* cost = n == TUF::TradeTime    ? "the trade adds no tick and changes no bar"
                           : n == TUF::TradePrice ? "the trade adds no row and changes no bar"
                                                  : "the value reads as empty, the trade is kept";
        qCWarning(m_category, "a live trade's \"%.*s\" held a value no market gives (said once for this field): %s",
                  int(name.size()), name.data(), cost);
    }
}

} // namespace halv
