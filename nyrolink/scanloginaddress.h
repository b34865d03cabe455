#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

namespace nyro {

// The scan login server's one reply line: where the scan server listens.
//
//   GGGdGGGdGGGdGGGdPPPP[P]  20 or 21 characters, digits only
//
// The first 16 characters are the version server's arrangement
// (UpgradeAddress: group j at column 4 * j holds byte kGroupOrder[j] of the
// dotted address as three digits, reversed), with the digit kFiller in
// place of each "-". From column 16 on the port's decimal digits stand
// reversed, at least four of them (leading zeros added), so a CR a reader
// keeps at the line's end comes first once reversed back, and atoi skips
// it. 127.0.0.1 port 40123 -> "0000721010000000" "32104".
//
// The scanner's CMarketScanDoc::DecodeScanServerAddress undoes exactly this.
class ScanLoginAddress {
public:
    static constexpr char kFiller = '0';

    // nullopt for text that is no dotted IPv4 address.
    static std::optional<std::string> encode(std::string_view ipv4, quint16 port);
};

} // namespace nyro
