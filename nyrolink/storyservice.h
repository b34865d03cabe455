#pragma once

// The stories behind the simulated headlines, on the lookup port:
//   "NHL,<symbol>"  the session's headlines that name the symbol (all of them
//                   without one), newest last, as level-1 "N," lines
//   "NST,<id>"      the story of headline <id>, one line of text each
//   "NSC,<SYM:SYM...>,x,,<date>"  today's story counts as XML, one element
//                   per known symbol, ending "\r\n!ENDMSG!,\r\n" exactly
// The first two replies end with "!ENDMSG!,"; an unknown id or a bad symbol answers
// "E,!NO_DATA!," first.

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
    static std::string storyCountsReply(const MarketEngine& engine, std::string_view line);
    // "SYM:SYM..." into its symbols; false when one fails the feed's symbol
    // check or there are more than kMaxCountSymbols.
    static bool splitSymbols(std::string_view list, std::vector<std::string>* out);

    // The story text of a headline, one entry per line; the same headline
    // always tells the same story.
    static std::string storyText(const MarketEngine& engine, const Headline& headline);
    // The headline as the level-1 port sends it, without its line end.
    static std::string headlineLine(const MarketEngine& engine, const Headline& headline);

    static constexpr size_t kMaxHeadlines = 200; // the newest, per reply
    static constexpr size_t kMaxCountSymbols = 500;
};

} // namespace nyro
