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
// (UpgradeAddress: group j at column 4 * j holds byte kAddressGroupOrder[j]
// of the dotted address as three digits, reversed). The fourth digit of
// each group, which carries no part of the address, holds the feed's mark:
// the level-1 port of the feed client this server belongs to, modulo
// kScanLoginMarkModulus, most significant digit first, so a scanner can tell
// that the server it reached is its own feed's. From column 16 on the port's
// decimal digits stand reversed, at least four of them (leading zeros
// added), so a CR a reader keeps at the line's end comes first once reversed
// back, and atoi skips it. 127.0.0.1 port 40123, mark 5009 ->
// "0005721010000009" "32104".
//
// The scanner's CMarketScanDoc::DecodeScanServerAddress undoes exactly this.
class ScanLoginAddress {
public:
    // nullopt for text that is no dotted IPv4 address.
    static std::optional<std::string> encode(std::string_view ipv4, quint16 port, quint16 feedPort);
};

} // namespace nyro
