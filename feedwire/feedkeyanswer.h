#pragma once

// The answer every level-1 client gives the feed's key prompt: one character
// kept as a REG_SZ under the feed's start-up key (kFeedStartupKey), beside
// the ports, read by one rule for every client.

#include <string>
#include <string_view>

namespace halv {

class FeedKeyAnswer {
public:
    static constexpr std::string_view kValueName = "KeyAnswer";
    // The character the feed client expects when nothing is stored.
    static constexpr char kDefault = 'H';

    // One printable character other than ","; anything else gives the default.
    static char read();
    // "S,KEY," + the answer + lineEnd.
    static std::string line(std::string_view lineEnd = "\n");
};

} // namespace halv
