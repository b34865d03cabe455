#pragma once

// Option chain and futures lists on the lookup port:
//   "CEO,<sym>,<pc>,<months>,<near>,<T|F>,<filter>,<v1>,<v2>,"  equity options
//   "CFU,<root>,<months>,<years>,<near>,"                       futures
//   "CFO,<root>,<pc>,<months>,<years>,<near>,"                  futures options
//   "CFS,<root>,<months>,<years>,<near>,"                       calendar spreads
// <pc> holds 'p' and/or 'c' (empty: both). Option month letters are A-L for
// calls and M-X for puts, January first; futures months are F G H J K M N Q U
// V X Z; <years> are last digits of expiry years; empty lists take all.
// <near> > 0 keeps that many nearest expiries. Filter 1 keeps strikes in
// [v1, v2]; filter 2 keeps, per expiry, v1 strikes in and v2 out of the money.
// The reply is one line, calls then a ":" token then puts (futures lists have
// no separator), each symbol followed by ",", then "!ENDMSG!". Nothing found
// answers "NO_DATA", a malformed request "!ERROR", each before "!ENDMSG!".
// In and out of the money are measured against the underlying's price now.
// A reply stays within the feed's line bound: past it, the strikes farthest
// from their underlying's price are left out first.

#include <functional>
#include <string>
#include <string_view>

namespace nyro {

class FeedService;
class Universe;

class ChainService {
public:
    // Adds the four commands to the service's lookup port.
    static void install(FeedService& service);

    // An underlying's price now, by its index.
    using PriceOf = std::function<double(int index)>;

    // The whole reply to one request line (with or without its line end).
    static std::string reply(const Universe& universe, std::string_view line, const PriceOf& priceOf);

    static constexpr std::string_view kEnd = "!ENDMSG!\n";
    static constexpr std::string_view kNoData = "NO_DATA\n!ENDMSG!\n";
    static constexpr std::string_view kError = "!ERROR\n!ENDMSG!\n";
    static constexpr int kMaxNearMonths = 99;
};

} // namespace nyro
