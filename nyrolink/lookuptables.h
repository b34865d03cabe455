#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nyro {

// Listed-market, security-type and trade-condition ids: the universe, the
// update lines and the lookup-port tables all use these same numbers.
namespace market {
inline constexpr int OTC = 1, OTCBB = 2, PINK = 3, NMS = 4, NASDAQ = 5, NYSEALT = 6, NYSE = 7,
                     CHX = 8, PSE = 9, BSE = 10, PHLX = 11, CSE = 12, CBOE = 13, OPRA = 14,
                     CME = 15, CBOT = 16, NYMEX = 17, COMEX = 18, INDEX = 19, MUTUAL = 20,
                     MONEY = 21, ISE = 22, TSX = 23;
}
namespace sectype {
inline constexpr int EQUITY = 1, IEOPTION = 2, MUTUAL = 3, MONEY = 4, BONDS = 5, INDEX = 6,
                     MKTSTATS = 7, FUTURE = 8, FOPTION = 9, SPREAD = 10;
}

// The fixed list tables the lookup port serves ("SLM", "SST", "STC").
// Lines carry no empty fields: the clients' tokenizer collapses runs of commas.
class LookupTables {
public:
    struct Entry {
        int code;
        std::string shortName;
        std::string description;
        std::string extra1; // listed markets only
        std::string extra2; // listed markets only
    };

    static const std::vector<Entry>& listedMarkets();
    static const std::vector<Entry>& securityTypes();
    static const std::vector<Entry>& tradeConditions();

    // Short name of a listed market id, "" when unknown.
    static std::string_view marketName(int code);
    // Id of a listed market short name, -1 when unknown.
    static int marketId(std::string_view shortName);

    // The whole reply for "SLM", "SST" or "STC", "!ENDMSG!," line included.
    static std::string reply(std::string_view command);
};

} // namespace nyro
