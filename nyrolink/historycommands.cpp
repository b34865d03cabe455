#include "historycommands.h"

#include "feedservice.h"
#include "historysource.h"
#include "marketengine.h"

#include <algorithm>
#include <charconv>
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

bool number(std::string_view text, int64_t& out, int64_t lo, int64_t hi)
{
    int64_t v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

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

void appendPrice(std::string& out, double v, int decimals)
{
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 8), v);
    out.append(buf, size_t(std::max(0, n)));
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
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    out += buf;
}

// Rows made up front (they are small), formatted piece by piece.
struct Rows {
    enum Kind { Ticks, Bars, Days } kind = Ticks;
    std::vector<HistoryTick> ticks;
    std::vector<HistoryBar> bars;
    size_t size() const { return kind == Ticks ? ticks.size() : bars.size(); }
};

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
int64_t stampOfBar(const HistoryBar& b) { return b.day * 86400 * kSecondUs + b.endUs; }

} // namespace

void HistoryCommands::install(FeedService& service)
{
    auto commands = std::make_shared<HistoryCommands>(service);
    for (const char* name : {"HTX", "HTD", "HTT", "HIX", "HID", "HIT", "HDX", "HDT", "HWX", "HMX"})
        service.lookup().addStreamCommand(name, [commands](std::string_view line) { return commands->reply(line); });
}

HistoryCommands::HistoryCommands(FeedService& service)
    : service_(service),
      source_(std::make_unique<HistorySource>(service.engine(), service.options().seed, service.options().tickDays))
{
}

HistoryCommands::~HistoryCommands() = default;

LookupServer::ReplyStream HistoryCommands::reply(std::string_view line)
{
    const std::vector<std::string_view> f = split(line);
    Request q;
    q.command = std::string(f[0]);
    q.id = f.size() > 1 ? std::string(f.back()) : std::string();
    // Fields per command, the id last.
    static const std::pair<const char*, size_t> kCounts[] = {{"HTX", 5}, {"HTD", 8}, {"HTT", 9}, {"HIX", 6},
                                                             {"HID", 9}, {"HIT", 10}, {"HDX", 5}, {"HDT", 7},
                                                             {"HWX", 5}, {"HMX", 5}};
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

    const char c1 = q.command[1], c2 = q.command[2];
    bool ok = true;
    constexpr int64_t kMax = 10'000'000;
    if (c2 == 'X') { // HTX, HIX, HDX, HWX, HMX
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

    HistorySource& src = *source_;
    const int64_t today = src.today();
    auto rows = std::make_shared<Rows>();
    auto inFilter = [&](int64_t timeUs) {
        return (q.filterBegin == kNoBound || timeUs >= q.filterBegin) && (q.filterEnd == kNoBound || timeUs <= q.filterEnd);
    };
    auto inRange = [&](int64_t stamp) {
        return (q.begin == kNoBound || stamp >= q.begin) && (q.end == kNoBound || stamp <= q.end);
    };
    // Days newest first, collected until the datapoints are there.
    auto enough = [&] { return q.maxPoints > 0 && int64_t(rows->size()) >= q.maxPoints; };
    if (c1 == 'T') {
        rows->kind = Rows::Ticks;
        const int64_t first = c2 == 'D' ? std::max(src.firstTickDay(), today - std::max<int64_t>(q.days, 1) + 1)
                                        : src.firstTickDay();
        std::vector<HistoryTick> day;
        for (int64_t d = today; d >= first && !enough(); --d) {
            day.clear();
            src.ticksOfDay(q.index, d, day);
            for (auto it = day.rbegin(); it != day.rend() && !enough(); ++it)
                if (inFilter(it->timeUs) && inRange(stampOfTick(*it)))
                    rows->ticks.push_back(*it);
        }
        std::reverse(rows->ticks.begin(), rows->ticks.end());
    } else if (c1 == 'I') {
        rows->kind = Rows::Bars;
        const int64_t first = c2 == 'D' ? std::max(src.firstIntervalDay(), today - std::max<int64_t>(q.days, 1) + 1)
                                        : src.firstIntervalDay();
        std::vector<HistoryBar> day;
        for (int64_t d = today; d >= first && !enough(); --d) {
            day.clear();
            src.barsOfDay(q.index, d, int(q.interval), day);
            for (auto it = day.rbegin(); it != day.rend() && !enough(); ++it)
                if (inFilter(it->endUs) && inRange(stampOfBar(*it)))
                    rows->bars.push_back(*it);
        }
        std::reverse(rows->bars.begin(), rows->bars.end());
    } else {
        rows->kind = Rows::Days;
        std::vector<HistoryBar> daily;
        HistoryBar bar;
        for (int64_t d = src.firstDailyDay(); d <= today; ++d)
            if (src.dailyBar(q.index, d, bar) && inRange(stampOfBar(bar)))
                daily.push_back(bar);
        if (c1 == 'W' || c1 == 'M') {
            // Weeks run Monday to Friday; a group is stamped with its last day.
            std::vector<HistoryBar> grouped;
            int64_t key = -1;
            for (const HistoryBar& b : daily) {
                int y, m, dd;
                SessionClock::civilFromDays(b.day, y, m, dd);
                const int64_t k = c1 == 'W' ? (b.day + 3) / 7 : int64_t(y) * 12 + m;
                if (grouped.empty() || k != key) {
                    grouped.push_back(b);
                    key = k;
                    continue;
                }
                HistoryBar& g = grouped.back();
                g.day = b.day;
                g.high = std::max(g.high, b.high);
                g.low = std::min(g.low, b.low);
                g.close = b.close;
                g.totalVolume += b.totalVolume;
                g.openInterest = b.openInterest;
            }
            daily.swap(grouped);
        }
        if (q.maxPoints > 0 && int64_t(daily.size()) > q.maxPoints)
            daily.erase(daily.begin(), daily.end() - q.maxPoints);
        rows->bars = std::move(daily);
    }

    const int decimals = engine.universe().at(q.index).decimals;
    const std::string id = q.id;
    const bool oldestFirst = q.oldestFirst;
    size_t next = 0;
    return [rows, id, decimals, oldestFirst, next](std::string& out) mutable {
        const size_t n = rows->size();
        const size_t limit = out.size() + 16 * 1024;
        while (next < n && out.size() < limit) {
            const size_t i = oldestFirst ? next : n - 1 - next;
            ++next;
            out += id;
            out += ',';
            if (rows->kind == Rows::Ticks) {
                const HistoryTick& t = rows->ticks[i];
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
                std::snprintf(hex, sizeof hex, "%X", t.conditions);
                out += hex;
            } else {
                const HistoryBar& b = rows->bars[i];
                appendDate(out, rows->kind == Rows::Bars && b.endUs >= 86400 * kSecondUs ? b.day + 1 : b.day);
                if (rows->kind == Rows::Bars) {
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
                appendInt(out, rows->kind == Rows::Bars ? b.periodVolume : b.openInterest);
            }
            out += ",\r\n";
        }
        if (next < n)
            return true;
        out += id;
        out += ",!ENDMSG!,\r\n";
        return false;
    };
}

} // namespace nyro
