#pragma once

#include <QString>
#include <string_view>

namespace halv::scan {

// The scan login server's one reply line: where the scan server listens.
//
//   GGGdGGGdGGGdGGGdPPPP[P]  20 or 21 characters, no letter
//
// Group j (columns 4 * j to 4 * j + 3) holds octet kAddressGroupOrder[j] of
// the address as three digits, reversed; its fourth digit carries no part of
// the address and is not read (a server may leave it 0 or put anything
// there). From column 16 on the port's digits stand reversed, so a CR a
// reader kept at the line's end comes first once they are turned round, and
// atoi skips it. 127.0.0.1 port 40123 -> "0000721010000000" "32104". The
// scan login server (nyrolink's ScanLoginAddress) writes exactly this
// arrangement.
class ScanLoginReply {
public:
    // 20 or 21 characters, none of them a letter.
    static bool IsWellFormed(std::string_view reply);
    // The address ("a.b.c.d", leading zeros dropped) and the port of a
    // reply; a short reply gives what its characters hold.
    static void Decode(std::string_view reply, QString& address, int& port);
};

} // namespace halv::scan
