#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

namespace nyro {

// The service's scrambled form of the version server's address, as the
// upgrade hosts send it in the sixth line of their reply:
//
//   "GGG-GGG-GGG-GGG-PORT"  four 3-character groups at columns 0, 4, 8, 12,
//                           the port as decimal text from column 16 on
//
// The group at column 4 * j holds byte kAddressGroupOrder[j] of the dotted IPv4
// address (counted from the left), as three digits with leading zeros,
// reversed. 10.200.34.5 port 5020 -> "430-010-500-002-5020".
class UpgradeAddress {
public:
    // nullopt for text that is no dotted IPv4 address.
    static std::optional<std::string> scramble(std::string_view ipv4, quint16 port);
};

} // namespace nyro
