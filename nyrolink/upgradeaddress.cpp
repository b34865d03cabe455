/*
 * Parses a dotted address byte by byte, then writes the bytes padded, reordered and reversed, with
 * the port last.
 */
#include "nyrolink/upgradeaddress.h"

#include "feedwire/suiteconstants.h"

#include <algorithm>
#include <charconv>

namespace nyro {

std::optional<std::string> UpgradeAddress::scramble(std::string_view ipv4, quint16 port)
{
    std::string bytes[4];
    for (int k = 0; k < 4; ++k) {
        const size_t dot = k < 3 ? ipv4.find('.') : ipv4.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const std::string_view part = ipv4.substr(0, dot);
        int value = -1;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that is no digit, so the end check refuses "1x".
        // The last part takes all the remaining text, so a fifth number, as in "1.2.3.4.5", leaves
        // "4.5" and fails here too.
        if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size() || value > 255)
            return std::nullopt;
        const std::string digits = std::to_string(value);
        bytes[k] = std::string(3 - digits.size(), '0') + digits;
        // No dot follows the last part, so there is none to skip.
        ipv4.remove_prefix(k < 3 ? dot + 1 : dot);
    }
    std::string line;
    for (int j = 0; j < 4; ++j) {
        std::string group = bytes[halv::kAddressGroupOrder[j]];
        std::reverse(group.begin(), group.end());
        line += group;
        line += '-';
    }
    line += std::to_string(port);
    return line;
}

} // namespace nyro
