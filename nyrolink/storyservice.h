#pragma once

// The stories behind the simulated headlines, on the lookup port:
//   "NHL,<symbol>"  the headlines kept that name the symbol (all of them
//                   without one), newest last, as level-1 "N," lines
//   "NST,<id>"      the story of headline <id>, one line of text each
//   "NSC,<SYM:SYM...>,x,,<date>"  today's story counts as XML, one element
//                   per known symbol, ending "\r\n!ENDMSG!,\r\n" exactly; a
//                   symbol the feed cannot know is passed over, and the XML
//                   goes on on a new line where one would pass the line bound
// The first two replies end with "!ENDMSG!,"; an unknown id or a bad symbol answers
// "E,!NO_DATA!," first.

#include "feedwire/feedsymbol.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nyro {

class FeedService;
class MarketEngine;
struct Headline;

class StoryService {
public:
    // Adds the two commands to the service's lookup port.
    static void install(FeedService& service);

    static std::string headlinesReply(const MarketEngine& engine, std::string_view line);
    static std::string storyReply(const MarketEngine& engine, std::string_view line);
    // The story counts made as the reader takes them; holds is set to what
    // the reply keeps meanwhile. Null for a request that names no symbols
    // or more than kMaxCountSymbols.
    // held, when given, counts the bytes of every reply under way.
    static std::function<bool(std::string& out)> storyCounts(const MarketEngine& engine, std::string_view line,
                                                             size_t& holds, std::shared_ptr<size_t> held = nullptr);
    // "SYM:SYM..." into its symbols; false when one fails the feed's symbol
    // check or there are more than kMaxHeadlineSymbols.
    static bool splitSymbols(std::string_view list, std::vector<std::string>* out);

    // The story text of a headline, one entry per line; the same headline
    // always tells the same story.
    static std::string storyText(const MarketEngine& engine, const Headline& headline);
    // The headline as the level-1 port sends it, without its line end.
    static std::string headlineLine(const MarketEngine& engine, const Headline& headline);

    static constexpr size_t kMaxHeadlines = 200; // the newest, per reply
    static constexpr size_t kMaxHeadlineSymbols = 500;
    // A story-count request names a watch list's symbols (65,535 rows at
    // most), each of them at most as long as a symbol the feed knows, in one line.
    static constexpr size_t kMaxCountSymbols = 65535;
    static constexpr size_t kMaxCountRequestBytes =
        sizeof "NSC," + kMaxCountSymbols * (halv::kMaxFeedSymbolLength + 1) + sizeof ",x,,YYYYMMDD" + 64;
};

} // namespace nyro
