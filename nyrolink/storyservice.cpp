/*
 * Answers three lookup commands from the market engine's headlines and story counts. install binds
 * each command to a static function here. Two of them build their whole reply as one string; the
 * counts come from a function the reader calls repeatedly, each call appending a piece, until it
 * returns false. Such a reply keeps its own copy of the symbol list and its place in it, and adds
 * its size to a counter that replies can share. The engine is held by pointer or reference, so it
 * must outlive the handlers and the replies under way.
 */
#include "nyrolink/storyservice.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/marketengine.h"

#include "feedwire/suiteconstants.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace nyro {

namespace {

constexpr std::string_view kEnd = "!ENDMSG!,\n";
// Carries its own end line, so it is returned alone, without kEnd after it.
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
    // Trailing commas go too: "NHL,ABC,\r\n" gives "ABC". A line without a comma gives an empty
    // argument, which headlinesReply takes as every symbol and storyReply as no valid id.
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
    // A colon passes this check, so callers with a list must split it at the colons first.
    return !s.empty() && s.size() <= 40
        && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > ' ' && c < 0x7f && c != ','; });
}

void appendTime(std::string& out, int64_t timeUs)
{
    // The time is counted from midnight and its fraction is dropped: 34,200,000,000 us is 34,200
    // s, so hours 9, minutes 30, seconds 0.
    const int64_t secs = timeUs / 1000000;
    SessionClock::appendTwo(out, int(secs / 3600));
    SessionClock::appendTwo(out, int(secs / 60 % 60));
    SessionClock::appendTwo(out, int(secs % 60));
}

// The counts of one request, made a piece at a time from its list of symbols.
class CountsReply {
public:
    CountsReply(const MarketEngine& engine, std::string_view list, std::shared_ptr<size_t> held)
        : engine_(engine), list_(list), held_(std::move(held))
    {
        *held_ += list_.capacity();
    }
    // Gives back exactly what the constructor added: list_ is const, so its capacity stays the
    // same, and with copying deleted it is subtracted once.
    ~CountsReply() { *held_ -= list_.capacity(); }
    CountsReply(const CountsReply&) = delete;
    CountsReply& operator=(const CountsReply&) = delete;

    size_t holds() const { return list_.capacity(); }

    bool next(std::string& out)
    {
        // True on the first call alone: the loop below moves at_ past 0 at once, even for an empty
        // first symbol.
        if (at_ == 0 && lineBytes_ == 0)
            put(out, "<StoryCounts>");
        const size_t from = out.size();
        // The size is checked before an element, so a piece may pass kPieceBytes by the last one.
        // at_ ends at size + 1: in "A:B" it goes 0, 2, 4. With a trailing colon it stops once at
        // size, where the empty symbol is passed over.
        while (at_ <= list_.size() && out.size() - from < kPieceBytes) {
            const size_t colon = std::min(list_.find(':', at_), list_.size());
            const std::string_view symbol = std::string_view(list_).substr(at_, colon - at_);
            at_ = colon + 1;
            if (!isSymbol(symbol))
                continue; // a symbol the feed cannot know
            const std::string name(symbol);
            const int count = engine_.storyCount(name);
            // Both tests are needed: a known symbol without stories is still listed with 0, and
            // one that has stories is listed even if the universe lacks it.
            if (count == 0 && engine_.universe().find(symbol) < 0)
                continue; // unknown to the feed
            element_ = "<symbol Name=\"";
            for (const char c : symbol) {
                switch (c) {
                case '&': element_ += "&amp;"; break;
                case '<': element_ += "&lt;"; break;
                case '>': element_ += "&gt;"; break;
                case '"': element_ += "&quot;"; break;
                default: element_ += c; break;
                }
            }
            element_ += "\" StoryCount=\"";
            element_ += std::to_string(count);
            element_ += "\"/>";
            put(out, element_);
        }
        // A piece that filled up on the last symbol falls through, so the closing tag comes in the
        // same call and no empty piece follows.
        if (at_ <= list_.size())
            return true;
        put(out, "</StoryCounts>");
        out += "\r\n!ENDMSG!,\r\n";
        return false;
    }

private:
    static constexpr size_t kPieceBytes = 16 * 1024;

    // Between two elements a line goes on on the next one rather than pass
    // what the clients keep of a line.
    void put(std::string& out, std::string_view text)
    {
        // lineBytes_ carries over from piece to piece, because the client sees one unbroken
        // stream. An element is never split, and one longer than the bound by itself goes out
        // whole; the test for 0 keeps an empty line from coming before it.
        if (lineBytes_ > 0 && lineBytes_ + text.size() > size_t(halv::kMaxFeedLineBytes)) {
            out += "\r\n";
            lineBytes_ = 0;
        }
        out += text;
        lineBytes_ += text.size();
    }

    const MarketEngine& engine_;
    const std::string list_;
    std::shared_ptr<size_t> held_;
    std::string element_;
    size_t at_ = 0;
    size_t lineBytes_ = 0;
};

} // namespace

void StoryService::install(FeedService& service)
{
    MarketEngine* engine = &service.engine();
    service.lookup().addCommand("NHL", [engine](std::string_view line) { return headlinesReply(*engine, line); });
    service.lookup().addCommand("NST", [engine](std::string_view line) { return storyReply(*engine, line); });
    // The symbols of the counts under way count in what the lookup clients hold.
    auto held = std::make_shared<size_t>(0);
    service.lookup().addStreamCommand("NSC", [engine, held](std::string_view line, size_t& holds) {
        return storyCounts(*engine, line, holds, held);
    });
    service.lookup().addMemory([held] { return *held; }, [] {});
    service.lookup().allowLongRequests("NSC", kMaxCountRequestBytes);
}

bool StoryService::splitSymbols(std::string_view list, std::vector<std::string>* out)
{
    out->clear();
    while (true) {
        const size_t colon = list.find(':');
        const std::string_view one = list.substr(0, colon);
        // An empty part fails, so "", "A::B" and "A:" are all refused. The limit is tested before
        // adding, so exactly kMaxHeadlineSymbols pass. After a false, out still holds the symbols
        // taken so far.
        if (!isSymbol(one) || out->size() == kMaxHeadlineSymbols)
            return false;
        out->emplace_back(one);
        if (colon == std::string_view::npos)
            return true;
        list.remove_prefix(colon + 1);
    }
}

std::function<bool(std::string& out)> StoryService::storyCounts(const MarketEngine& engine, std::string_view line,
                                                                size_t& holds, std::shared_ptr<size_t> held)
{
    // "NSC,<SYM:SYM...>,x,,<date>": the date is not used; the counts are of today.
    holds = 0;
    std::string_view list = line.substr(std::min(line.size(), line.find(',') + 1));
    list = list.substr(0, list.find(','));
    // Colons are one fewer than symbols: 65,534 of them make the 65,535 allowed, and one more is
    // refused. The refusal is itself a reply of one piece, read like any other, and holds stays 0.
    if (list.empty() || size_t(std::count(list.begin(), list.end(), ':')) >= kMaxCountSymbols) {
        return [](std::string& out) {
            out += LookupServer::kSyntaxError;
            return false;
        };
    }
    // The list is copied because line is only a view of the request. std::function needs something
    // it can copy and CountsReply is not, hence the shared pointer; copies of the function share
    // one position, and the bytes are given back when the last copy goes. Without held, a private
    // counter stands in.
    auto reply = std::make_shared<CountsReply>(engine, list, held ? std::move(held) : std::make_shared<size_t>(0));
    holds = reply->holds();
    return [reply](std::string& out) { return reply->next(out); };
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
    SessionClock::appendDateCompact(line, h.day);
    line += ' ';
    appendTime(line, h.timeUs);
    line += ',';
    // The text goes in as it is, commas included; being the last field, it shifts no other.
    line += h.text;
    return line;
}

std::string StoryService::headlinesReply(const MarketEngine& engine, std::string_view line)
{
    const std::string_view symbol = argument(line);
    if (!symbol.empty() && !isSymbol(symbol))
        return std::string(kNoData);
    std::vector<const Headline*> picked;
    // A valid symbol that no headline names gets the end line alone, not kNoData.
    for (const Headline& h : engine.headlines()) {
        if (symbol.empty() || std::find(h.symbols.begin(), h.symbols.end(), symbol) != h.symbols.end())
            picked.push_back(&h);
    }
    // Drops from the front, so the end of the engine's list is kept: with 250 picked, first is 50
    // and entries 50 to 249 are sent.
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
    // The number must fill the whole argument: "12x", an empty text or a value too large for 64
    // bits finds no story.
    const Headline* h = ec == std::errc() && end == text.data() + text.size() ? engine.story(id) : nullptr;
    if (!h)
        return std::string(kNoData);
    std::string out = storyText(engine, *h);
    out += kEnd;
    return out;
}

std::string StoryService::storyText(const MarketEngine& engine, const Headline& h)
{
    // The id alone picks both sentences, which keeps a story the same on every request. Id 7 takes
    // opening 7 % 5 = 2 and closing 7 % 4 = 3. Adding or reordering sentences changes the stories
    // of existing ids.
    const size_t pick = size_t(h.storyId);
    std::string out = h.text;
    out += '\n';
    std::string dateline = h.symbols.empty() ? std::string("NYRO") : h.symbols.front();
    dateline += " (Nyro News) ";
    SessionClock::appendDateCompact(dateline, h.day);
    dateline += ' ';
    appendTime(dateline, h.timeUs);
    dateline += " - ";
    dateline += kOpenings[pick % std::size(kOpenings)];
    out += dateline;
    out += '\n';
    if (h.symbols.size() > 1) {
        out += "Also named: ";
        // Starts at 1, since the first symbol already leads the dateline.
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
