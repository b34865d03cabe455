#pragma once

// One headline as the feed sends it:
//   "N,<source>,<story id>,<SYM>[:<SYM>...],<YYYYMMDD HHMMSS>,<text>"
// The text is the rest of the line and may hold commas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NewsHeadline {
    std::string source;
    std::string storyId;
    std::vector<std::string> symbols;
    std::string dateTime; // "YYYYMMDD HHMMSS"
    std::string text;

    bool names(std::string_view symbol) const;
    // The time of day as "HH:MM:SS", or empty when the stamp is malformed.
    std::string timeOfDay() const;
    // Later by its stamp, and, within one second, by its story number (the
    // service numbers its stories as they come): the order to list them in
    // whichever link told of them first.
    bool isNewerThan(const NewsHeadline& other) const;
    // A text that sorts as isNewerThan does.
    std::string orderKey() const;

    // Null for anything that is not a well-formed headline line (the line
    // end may still be on it).
    static std::optional<NewsHeadline> parse(std::string_view line);
};
