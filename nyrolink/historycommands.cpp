/*
 * Answers history requests with rows of text. A line is split and checked into a Request, the
 * wanted days are walked from the newest back, and the rows that pass are picked by number from
 * text formatted once per day. Past days' text is cached and shared with the replies that quote
 * it. The reply is a function that adds a piece of output at each call and returns false when
 * done. Rows join one shared byte total when filled and leave it when destroyed.
 */
#include "nyrolink/historycommands.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/historysource.h"
#include "nyrolink/marketengine.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int64_t kNoBound = -1;

struct Request {
    std::string command;
    std::string id;
    int index = -1;
    int64_t maxPoints = 0, interval = 0, days = 0;
    int64_t begin = kNoBound, end = kNoBound;             // microseconds since 1970, inclusive
    int64_t filterBegin = kNoBound, filterEnd = kNoBound; // microseconds of the day, inclusive
    bool oldestFirst = true;
};

// The pieces are views into line and must not outlive it. Empty fields are kept, so positions stay
// fixed, and even an empty line gives one piece.
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string_view::npos; comma = line.find(',', start)) {
        out.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    out.push_back(line.substr(start));
    return out;
}

// The whole text must be one number in lo..hi: empty text, a leading space or plus, trailing
// letters and overflow fail. out is written on success alone.
bool number(std::string_view text, int64_t& out, int64_t lo, int64_t hi)
{
    int64_t v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// The length is tested first, since substr throws for a start past the end. 9999 is enough because
// callers ask for at most four digits.
bool digits(std::string_view text, size_t at, size_t n, int& out)
{
    int64_t v = 0;
    if (at + n > text.size() || !number(text.substr(at, n), v, 0, 9999))
        return false;
    out = int(v);
    return true;
}

// "HHMMSS" to microseconds of the day; empty is no bound.
bool filterTime(std::string_view text, int64_t& out, bool endOfSecond)
{
    if (text.empty())
        return true;
    int h, m, s;
    if (text.size() != 6 || !digits(text, 0, 2, h) || !digits(text, 2, 2, m) || !digits(text, 4, 2, s) || h > 23
        || m > 59 || s > 59)
        return false;
    // An end bound takes in its whole second: 093000 gives 34200000000 as a begin and 34200999999
    // as an end.
    out = ((h * 60 + m) * 60 + s) * kSecondUs + (endOfSecond ? kSecondUs - 1 : 0);
    return true;
}

// "YYYYMMDD" or "YYYYMMDD HHMMSS" to microseconds since 1970; blank is no bound.
bool dateTime(std::string_view text, int64_t& out, bool end)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return true;
    // A date without a time covers its day: a begin starts at 00:00:00, an end runs to 23:59:59
    // and the microseconds added at the bottom.
    int y, mo, d, h = end ? 23 : 0, mi = end ? 59 : 0, s = end ? 59 : 0;
    if (!digits(text, 0, 4, y) || !digits(text, 4, 2, mo) || !digits(text, 6, 2, d) || mo < 1 || mo > 12 || d < 1
        || d > 31)
        return false;
    if (text.size() > 8) {
        if (text.size() != 15 || text[8] != ' ' || !digits(text, 9, 2, h) || !digits(text, 11, 2, mi)
            || !digits(text, 13, 2, s) || h > 23 || mi > 59 || s > 59)
            return false;
    } else if (text.size() != 8) {
        return false;
    }
    out = (SessionClock::daysFromCivil(y, mo, d) * 86400 + (h * 60 + mi) * 60 + s) * kSecondUs
          + (end ? kSecondUs - 1 : 0);
    return true;
}

bool direction(std::string_view text, bool& oldestFirst)
{
    if (text != "0" && text != "1")
        return false;
    oldestFirst = text == "1";
    return true;
}

// Scales the price by a power of ten, rounds, and splits the integer: 3.07 with two decimals is
// 307, then 3, then 7 padded to 07.
void appendPrice(std::string& out, double v, int decimals)
{
    static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    decimals = std::clamp(decimals, 0, 8);
    // A negated test, so that NaN takes this way as infinities do. Below 1e9 the scaled value
    // stays within 1e17, which int64_t holds.
    if (!(std::fabs(v) < 1e9)) { // rare: leave it to the C library
        out += halv::CFormat("%.*f", decimals, v);
        return;
    }
    int64_t scaled = std::llround(v * double(kScale[decimals]));
    // The sign is read after rounding, so -0.001 with two decimals gives 0.00 without a minus.
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, scaled / kScale[decimals]);
    out.append(buf, p);
    if (decimals == 0)
        return;
    out += '.';
    int64_t fraction = scaled % kScale[decimals];
    char digits[8];
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    out.append(digits, size_t(decimals));
}

void appendInt(std::string& out, int64_t v)
{
    char buf[24];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, p);
}

void appendDate(std::string& out, int64_t day)
{
    int y, m, d;
    SessionClock::civilFromDays(day, y, m, d);
    const char text[10] = {char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10), '-', char('0' + m / 10), char('0' + m % 10), '-',
                           char('0' + d / 10), char('0' + d % 10)};
    out.append(text, sizeof text);
}

void appendTickBody(std::string& out, const HistoryTick& t, int decimals)
{
    appendDate(out, t.day);
    out += ' ';
    SessionClock::appendTime(out, t.timeUs, true);
    out += ',';
    appendPrice(out, t.price, decimals);
    out += ',';
    appendInt(out, t.size);
    out += ',';
    appendInt(out, t.volume);
    out += ',';
    appendPrice(out, t.bid, decimals);
    out += ',';
    appendPrice(out, t.ask, decimals);
    out += ',';
    appendInt(out, t.tickId);
    out += ',';
    out += t.basis;
    out += ',';
    appendInt(out, t.market);
    out += ',';
    char hex[16];
    auto [end, ec] = std::to_chars(hex, hex + sizeof hex, t.conditions, 16);
    // to_chars writes lower-case letters and no leading zeros: 14 ends up as E, 0x501 as 501.
    for (char* c = hex; c != end; ++c)
        *c = char(std::toupper(static_cast<unsigned char>(*c)));
    out.append(hex, end);
}

void appendBarBody(std::string& out, const HistoryBar& b, int decimals, bool intraday)
{
    // A bar that ends at 24:00 is written as 00:00:00 of the next day; the remainder taken below
    // gives the matching zero time.
    appendDate(out, intraday && b.endUs >= 86400 * kSecondUs ? b.day + 1 : b.day);
    if (intraday) {
        out += ' ';
        SessionClock::appendTime(out, b.endUs % (86400 * kSecondUs), false);
    }
    for (double v : {b.high, b.low, b.open, b.close}) {
        out += ',';
        appendPrice(out, v, decimals);
    }
    out += ',';
    appendInt(out, b.totalVolume);
    out += ',';
    appendInt(out, intraday ? b.periodVolume : b.openInterest);
}

} // namespace

// The rows of one day (or of a whole daily list), formatted once without
// their id: a past day never changes, so its rows are kept.
struct HistoryCommands::DayRows {
    std::string text;
    std::vector<uint32_t> ends;  // end of each row's text
    std::vector<int64_t> stamps; // microseconds since 1970
    std::vector<int64_t> times;  // microseconds of the day
    size_t size() const { return ends.size(); }
    std::string_view row(size_t i) const
    {
        const uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
    // After a row's text is appended.
    void add(int64_t stamp, int64_t time)
    {
        ends.push_back(uint32_t(text.size()));
        stamps.push_back(stamp);
        times.push_back(time);
    }
    size_t bytes() const
    {
        return text.capacity() + ends.capacity() * sizeof(uint32_t)
               + (stamps.capacity() + times.capacity()) * sizeof(int64_t);
    }
    // Once filled: counted in the live total until the rows go.
    void count(std::shared_ptr<size_t> into)
    {
        // To be called once, after the last row. The amount is remembered because the destructor
        // must take off exactly what was added, even if capacities were to change later.
        live = std::move(into);
        counted = bytes();
        *live += counted;
    }
    ~DayRows()
    {
        // Rows that were never counted have no total to leave. Sharing the total keeps it alive
        // for rows that a reply holds longer than the HistoryCommands lives.
        if (live)
            *live -= counted;
    }
    std::shared_ptr<size_t> live;
    size_t counted = 0;
};

namespace {

std::string errorReply(const std::string& id, std::string_view text)
{
    return id + ",E," + std::string(text) + ",\r\n" + id + ",!ENDMSG!,\r\n";
}

LookupServer::ReplyStream whole(std::string text)
{
    return [text = std::move(text)](std::string& out) {
        out += text;
        return false;
    };
}

int64_t stampOfTick(const HistoryTick& t) { return t.day * 86400 * kSecondUs + t.timeUs; }
// A daily bar has endUs 0 and so is stamped with its day's midnight; an intraday bar is stamped
// with the moment it ends.
int64_t stampOfBar(const HistoryBar& b) { return b.day * 86400 * kSecondUs + b.endUs; }

} // namespace

// The functions share one object, so the ten commands use one cache. The object refers to the
// service, which must outlive them.
void HistoryCommands::install(FeedService& service)
{
    auto commands = std::make_shared<HistoryCommands>(service);
    for (const char* name : {"HTX", "HTD", "HTT", "HIX", "HID", "HIT", "HDX", "HDT", "HWX", "HMX"})
        service.lookup().addStreamCommand(
            name, [commands](std::string_view line, size_t& holds) { return commands->reply(line, holds); });
    service.lookup().addMemory([commands] { return commands->heldBytes(); }, [commands] { commands->dropCaches(); });
}

size_t HistoryCommands::heldBytes() const
{
    return *liveRowBytes_ + source_.cachedBytes();
}

void HistoryCommands::dropCaches()
{
    cache_.clear();
    source_.dropCaches();
}

HistoryCommands::HistoryCommands(FeedService& service)
    : service_(service), source_(service.history())
{
}

HistoryCommands::~HistoryCommands() = default;

LookupServer::ReplyStream HistoryCommands::reply(std::string_view line, size_t& holds)
{
    holds = 0;
    const std::vector<std::string_view> f = split(line);
    Request q;
    q.command = std::string(f[0]);
    q.id = f.size() > 1 ? std::string(f.back()) : std::string();
    // Fields per command, the id last.
    static const std::pair<const char*, size_t> kCounts[] = {{"HTX", 5}, {"HTD", 8}, {"HTT", 9}, {"HIX", 6},
                                                             {"HID", 9}, {"HIT", 10}, {"HDX", 5}, {"HDT", 7},
                                                             {"HWX", 5}, {"HMX", 5}};
    // An unknown command leaves zero, which no line matches, since split gives at least one field.
    // The exact count also makes the fixed positions read below valid.
    size_t expected = 0;
    for (const auto& [name, count] : kCounts)
        if (q.command == name)
            expected = count;
    if (f.size() != expected || q.id.empty())
        return whole(errorReply(q.id, "Invalid request"));
    const MarketEngine& engine = service_.engine();
    q.index = engine.universe().find(f[1]);
    if (q.index < 0)
        return whole(errorReply(q.id, "Invalid symbol"));

    // The second letter picks the kind of row, the third the kind of limit: X a number of points,
    // D a number of days, T a span of time. HDT has no time filters and so takes the last branch.
    const char c1 = q.command[1], c2 = q.command[2];
    bool ok = true;
    constexpr int64_t kMax = 10'000'000;
    if (c2 == 'X') { // HTX, HIX, HDX, HWX, HMX
        // Interval requests carry the bar's seconds before the shared fields, which moves those on
        // by one.
        const size_t at = c1 == 'I' ? 3 : 2;
        if (c1 == 'I')
            ok = number(f[2], q.interval, 1, 86400);
        ok = ok && number(f[at], q.maxPoints, 0, kMax) && direction(f[at + 1], q.oldestFirst);
    } else if (c2 == 'D' && c1 != 'D') { // HTD, HID
        const size_t at = c1 == 'I' ? 3 : 2;
        if (c1 == 'I')
            ok = number(f[2], q.interval, 1, 86400);
        ok = ok && number(f[at], q.days, 0, 36600) && f[at + 1].empty() && filterTime(f[at + 2], q.filterBegin, false)
             && filterTime(f[at + 3], q.filterEnd, true) && direction(f[at + 4], q.oldestFirst);
    } else if (c2 == 'T' && c1 != 'D') { // HTT, HIT
        const size_t at = c1 == 'I' ? 3 : 2;
        if (c1 == 'I')
            ok = number(f[2], q.interval, 1, 86400);
        ok = ok && dateTime(f[at], q.begin, false) && dateTime(f[at + 1], q.end, true) && f[at + 2].empty()
             && filterTime(f[at + 3], q.filterBegin, false) && filterTime(f[at + 4], q.filterEnd, true)
             && direction(f[at + 5], q.oldestFirst);
    } else { // HDT
        ok = dateTime(f[2], q.begin, false) && dateTime(f[3], q.end, true) && f[4].empty()
             && direction(f[5], q.oldestFirst);
    }
    if (!ok)
        return whole(errorReply(q.id, "Invalid field"));

    HistorySource& src = source_;
    const int64_t today = src.today();
    auto inFilter = [&](int64_t timeUs) {
        return (q.filterBegin == kNoBound || timeUs >= q.filterBegin) && (q.filterEnd == kNoBound || timeUs <= q.filterEnd);
    };
    auto inRange = [&](int64_t stamp) {
        return (q.begin == kNoBound || stamp >= q.begin) && (q.end == kNoBound || stamp <= q.end);
    };
    // The chosen rows of each day, newest day first while collecting.
    struct Pick {
        std::shared_ptr<const DayRows> rows;
        std::vector<uint32_t> index; // ascending
    };
    // Shared, so that the picks outlive this call and copying the reply function does not copy
    // them.
    auto picks = std::make_shared<std::vector<Pick>>();
    int64_t count = 0;
    auto enough = [&] { return q.maxPoints > 0 && count >= q.maxPoints; };
    // Goes from the day's last row back until the limit is met, so a limit keeps the newest rows
    // whichever direction was asked for. The numbers are then turned to ascending order.
    auto pickFrom = [&](std::shared_ptr<const DayRows> rows, bool filtered) {
        Pick pick{std::move(rows), {}};
        for (size_t i = pick.rows->size(); i-- > 0 && !enough();) {
            if ((!filtered || inFilter(pick.rows->times[i])) && inRange(pick.rows->stamps[i])) {
                pick.index.push_back(uint32_t(i));
                ++count;
            }
        }
        std::reverse(pick.index.begin(), pick.index.end());
        // A pick without rows must not get in: the reply reads a row of a pick before it tests for
        // the pick's end.
        if (!pick.index.empty())
            picks->push_back(std::move(pick));
    };
    if (c1 == 'T' || c1 == 'I') {
        const int64_t window = c1 == 'T' ? src.firstTickDay() : src.firstIntervalDay();
        // Zero days count as one, which is today alone. With 3 the first day is today - 2, unless
        // the window starts later.
        int64_t first = c2 == 'D' ? std::max(window, today - std::max<int64_t>(q.days, 1) + 1) : window;
        int64_t last = today;
        // A day wholly outside the range has no row in it, and is not made
        // (a long tick span holds thousands). A bar ending at 24:00 is
        // stamped with the next day's midnight.
        if (q.begin != kNoBound)
            first = std::max(first, SessionClock::dayOf(q.begin) - 1);
        if (q.end != kNoBound)
            last = std::min(last, SessionClock::dayOf(q.end));
        // Going backwards means that no older day is made or formatted once the limit is met.
        for (int64_t d = last; d >= first && !enough(); --d)
            pickFrom(dayRows(q.index, d, c1 == 'T' ? 0 : int(q.interval)), true);
        std::reverse(picks->begin(), picks->end());
    } else {
        std::vector<HistoryBar> daily;
        HistoryBar bar;
        // Only HDT has a begin: days before it are not made.
        int64_t from = src.firstDailyDay();
        if (q.begin != kNoBound)
            from = std::max(from, SessionClock::dayOf(q.begin));
        for (int64_t d = from; d <= today; ++d)
            if (src.dailyBar(q.index, d, bar))
                daily.push_back(bar);
        if (c1 == 'W' || c1 == 'M') {
            // Weeks run Monday to Friday; a group is stamped with its last day.
            std::vector<HistoryBar> grouped;
            int64_t key = -1;
            for (const HistoryBar& b : daily) {
                int y, m, dd;
                SessionClock::civilFromDays(b.day, y, m, dd);
                // Day 0 was a Thursday, so adding 3 puts the change of week on Monday: Friday, day
                // 8, gives 1 and Monday, day 11, gives 2. Month keys rise across a year's end:
                // December 2023 is 24288, January 2024 is 24289.
                const int64_t k = c1 == 'W' ? (b.day + 3) / 7 : int64_t(y) * 12 + m;
                if (grouped.empty() || k != key) {
                    grouped.push_back(b);
                    key = k;
                    continue;
                }
                HistoryBar& g = grouped.back();
                // The open stays that of the group's first bar. Volumes add up, while open
                // interest is a level and takes the latest value.
                g.day = b.day;
                g.high = std::max(g.high, b.high);
                g.low = std::min(g.low, b.low);
                g.close = b.close;
                g.totalVolume += b.totalVolume;
                g.openInterest = b.openInterest;
            }
            daily.swap(grouped);
        }
        const int decimals = engine.universe().at(q.index).decimals;
        auto rows = std::make_shared<DayRows>();
        for (const HistoryBar& b : daily) {
            appendBarBody(rows->text, b, decimals, false);
            rows->add(stampOfBar(b), 0);
        }
        rows->count(liveRowBytes_);
        // Not filtered, as these rows carry no time of day. Grouping came first, so a limit counts
        // weeks or months for HWX and HMX.
        pickFrom(std::move(rows), false);
    }

    // Rows shared with the cache or other replies are counted too: this
    // reply keeps them alive.
    for (const Pick& pick : *picks)
        holds += pick.index.capacity() * sizeof(uint32_t) + pick.rows->bytes();
    const std::string id = q.id;
    const bool oldestFirst = q.oldestFirst;
    size_t part = 0, row = 0;
    return [picks, id, oldestFirst, part, row](std::string& out) mutable {
        // A call stops after the row that brings it to 16384 added bytes, so a piece may run over
        // by part of a row but never splits one.
        const size_t limit = out.size() + 16 * 1024;
        const size_t parts = picks->size();
        while (part < parts && out.size() < limit) {
            // Picks and their rows are stored oldest first. For newest first both are read from
            // the back, while part and row still count up.
            const Pick& pick = (*picks)[oldestFirst ? part : parts - 1 - part];
            const size_t n = pick.index.size();
            const uint32_t i = pick.index[oldestFirst ? row : n - 1 - row];
            out += id;
            out += ',';
            out += pick.rows->row(i);
            out += ",\r\n";
            if (++row == n) {
                row = 0;
                ++part;
            }
        }
        // True asks for another call. The end line goes out together with the last rows; when
        // nothing was picked it is the whole reply.
        if (part < parts)
            return true;
        out += id;
        out += ",!ENDMSG!,\r\n";
        return false;
    };
}

// Today's rows are made anew at each call because the day is still growing; earlier days are
// formatted once and then shared.
std::shared_ptr<const HistoryCommands::DayRows> HistoryCommands::dayRows(int index, int64_t day, int seconds)
{
    HistorySource& src = source_;
    const bool past = day < src.today();
    // The parts do not overlap: seconds are at most 86400, which fits the low 20 bits, and the day
    // takes the next 20.
    const uint64_t key = (uint64_t(index) << 40) ^ (uint64_t(day & 0xfffff) << 20) ^ uint64_t(seconds);
    if (past) {
        if (auto it = cache_.find(key); it != cache_.end())
            return it->second;
    }
    const int decimals = service_.engine().universe().at(index).decimals;
    auto rows = std::make_shared<DayRows>();
    if (seconds == 0) {
        std::vector<HistoryTick> ticks;
        src.ticksOfDay(index, day, ticks);
        rows->text.reserve(ticks.size() * 72);
        for (const HistoryTick& t : ticks) {
            appendTickBody(rows->text, t, decimals);
            rows->add(stampOfTick(t), t.timeUs);
        }
    } else {
        std::vector<HistoryBar> bars;
        src.barsOfDay(index, day, seconds, bars);
        rows->text.reserve(bars.size() * 64);
        for (const HistoryBar& b : bars) {
            appendBarBody(rows->text, b, decimals, true);
            rows->add(stampOfBar(b), b.endUs);
        }
    }
    rows->count(liveRowBytes_);
    if (past) {
        // Emptied as a whole when full. Rows that a reply still holds survive through their shared
        // pointer.
        if (cache_.size() >= kMaxCachedDays)
            cache_.clear();
        cache_.emplace(key, rows);
    }
    return rows;
}

} // namespace nyro
