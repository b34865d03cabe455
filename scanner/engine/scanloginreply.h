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
// the address. Our feed's scan login server puts its mark there: the level-1
// port of the feed it belongs to, modulo kScanLoginMarkModulus, one digit a
// group. From column 16 on the port's digits stand reversed, so a CR a
// reader kept at the line's end comes first once they are turned round, and
// atoi skips it. 127.0.0.1 port 40123 of the feed on 5009 ->
// "0005721010000009" "32104". The scan login server (nyrolink's
// ScanLoginAddress) writes exactly this arrangement.
class ScanLoginReply {
public:
    // 20 or 21 characters, none of them a letter.
    static bool IsWellFormed(std::string_view reply);
    // The address ("a.b.c.d", leading zeros dropped) and the port of a
    // reply; a short reply gives what its characters hold.
    static void Decode(std::string_view reply, QString& address, int& port);
    // Whether the reply bears the mark of the feed whose account line named
    // feedPort (its level-1 port): a scan login server of another feed or
    // another program, which may hold the port the list names, does not.
    static bool IsFromFeed(std::string_view reply, int feedPort);
};

} // namespace halv::scan
