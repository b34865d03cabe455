#pragma once

// The stories behind the simulated headlines, on the lookup port:
//   "NHL,<symbol>"  the session's headlines that name the symbol (all of them
//                   without one), newest last, as level-1 "N," lines
//   "NST,<id>"      the story of headline <id>, one line of text each
// Both replies end with "!ENDMSG!,"; an unknown id or a bad symbol answers
// "E,!NO_DATA!," first.

#include <string>
#include <string_view>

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

    // The story text of a headline, one entry per line; the same headline
    // always tells the same story.
    static std::string storyText(const MarketEngine& engine, const Headline& headline);
    // The headline as the level-1 port sends it, without its line end.
    static std::string headlineLine(const MarketEngine& engine, const Headline& headline);

    static constexpr size_t kMaxHeadlines = 200; // the newest, per reply
};

} // namespace nyro
