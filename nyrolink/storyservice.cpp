#include "nyrolink/storyservice.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/marketengine.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace nyro {

namespace {

constexpr std::string_view kEnd = "!ENDMSG!,\n";
constexpr std::string_view kNoData = "E,!NO_DATA!,\n!ENDMSG!,\n";

const char* const kOpenings[] = {
    "Traders pointed to steady institutional demand through the session.",
    "The company did not comment beyond a short statement.",
    "Volume ran well above its thirty-day average.",
    "Analysts said the news was largely in line with expectations.",
    "Options activity picked up in the nearest expiration.",
};

const char* const kClosings[] = {
    "Further details are expected with the next quarterly filing.",
    "Shares were little changed in after-hours trading.",
    "The board is scheduled to meet again next month.",
    "Market participants will watch the coming sessions closely.",
};

// The argument after the command's comma, without blanks or a line end.
std::string_view argument(std::string_view line)
{
    const size_t comma = line.find(',');
    std::string_view arg = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    while (!arg.empty() && (arg.back() == '\r' || arg.back() == '\n' || arg.back() == ' ' || arg.back() == ','))
        arg.remove_suffix(1);
    while (!arg.empty() && arg.front() == ' ')
        arg.remove_prefix(1);
    return arg;
}

// As the level-1 port takes symbols: printable, no blank and no comma.
bool isSymbol(std::string_view s)
{
    return !s.empty() && s.size() <= 40
        && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > ' ' && c < 0x7f && c != ','; });
}

void appendTime(std::string& out, int64_t timeUs)
{
    const int64_t secs = timeUs / 1000000;
    SessionClock::appendTwo(out, int(secs / 3600));
    SessionClock::appendTwo(out, int(secs / 60 % 60));
    SessionClock::appendTwo(out, int(secs % 60));
}

} // namespace

void StoryService::install(FeedService& service)
{
    MarketEngine* engine = &service.engine();
    service.lookup().addCommand("NHL", [engine](std::string_view line) { return headlinesReply(*engine, line); });
    service.lookup().addCommand("NST", [engine](std::string_view line) { return storyReply(*engine, line); });
    service.lookup().addCommand("NSC", [engine](std::string_view line) { return storyCountsReply(*engine, line); });
}

bool StoryService::splitSymbols(std::string_view list, std::vector<std::string>* out)
{
    out->clear();
    while (true) {
        const size_t colon = list.find(':');
        const std::string_view one = list.substr(0, colon);
        if (!isSymbol(one) || out->size() == kMaxCountSymbols)
            return false;
        out->emplace_back(one);
        if (colon == std::string_view::npos)
            return true;
        list.remove_prefix(colon + 1);
    }
}

std::string StoryService::storyCountsReply(const MarketEngine& engine, std::string_view line)
{
    // "NSC,<SYM:SYM...>,x,,<date>": the date is not used, the session is the only day.
    std::string_view list = line.substr(std::min(line.size(), line.find(',') + 1));
    list = list.substr(0, list.find(','));
    std::vector<std::string> symbols;
    if (!splitSymbols(list, &symbols))
        return std::string(LookupServer::kSyntaxError);
    std::string out = "<StoryCounts>";
    for (const std::string& symbol : symbols) {
        const int count = engine.storyCount(symbol);
        if (count == 0 && engine.universe().find(symbol) < 0)
            continue; // unknown to the feed
        out += "<symbol Name=\"";
        out += symbol;
        out += "\" StoryCount=\"";
        out += std::to_string(count);
        out += "\"/>";
    }
    out += "</StoryCounts>\r\n!ENDMSG!,\r\n";
    return out;
}

std::string StoryService::headlineLine(const MarketEngine& engine, const Headline& h)
{
    std::string line = "N,NYRO,";
    line += std::to_string(h.storyId);
    line += ',';
    for (size_t i = 0; i < h.symbols.size(); ++i) {
        if (i)
            line += ':';
        line += h.symbols[i];
    }
    line += ',';
    engine.clock().appendDateCompact(line);
    line += ' ';
    appendTime(line, h.timeUs);
    line += ',';
    line += h.text;
    return line;
}

std::string StoryService::headlinesReply(const MarketEngine& engine, std::string_view line)
{
    const std::string_view symbol = argument(line);
    if (!symbol.empty() && !isSymbol(symbol))
        return std::string(kNoData);
    std::vector<const Headline*> picked;
    for (const Headline& h : engine.headlines()) {
        if (symbol.empty() || std::find(h.symbols.begin(), h.symbols.end(), symbol) != h.symbols.end())
            picked.push_back(&h);
    }
    const size_t first = picked.size() > kMaxHeadlines ? picked.size() - kMaxHeadlines : 0;
    std::string out;
    for (size_t i = first; i < picked.size(); ++i) {
        out += headlineLine(engine, *picked[i]);
        out += '\n';
    }
    out += kEnd;
    return out;
}

std::string StoryService::storyReply(const MarketEngine& engine, std::string_view line)
{
    const std::string_view text = argument(line);
    int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    const auto& all = engine.headlines();
    // Story ids count the session's headlines from 1.
    if (ec != std::errc() || end != text.data() + text.size() || id < 1 || id > int64_t(all.size()))
        return std::string(kNoData);
    std::string out = storyText(engine, all[size_t(id - 1)]);
    out += kEnd;
    return out;
}

std::string StoryService::storyText(const MarketEngine& engine, const Headline& h)
{
    const size_t pick = size_t(h.storyId);
    std::string out = h.text;
    out += '\n';
    std::string dateline = h.symbols.empty() ? std::string("NYRO") : h.symbols.front();
    dateline += " (Nyro News) ";
    engine.clock().appendDateCompact(dateline);
    dateline += ' ';
    appendTime(dateline, h.timeUs);
    dateline += " - ";
    dateline += kOpenings[pick % std::size(kOpenings)];
    out += dateline;
    out += '\n';
    if (h.symbols.size() > 1) {
        out += "Also named: ";
        for (size_t i = 1; i < h.symbols.size(); ++i) {
            if (i > 1)
                out += ", ";
            out += h.symbols[i];
        }
        out += ".\n";
    }
    out += kClosings[pick % std::size(kClosings)];
    out += '\n';
    return out;
}

} // namespace nyro
