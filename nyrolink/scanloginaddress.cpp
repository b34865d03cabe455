/*
 * Packs an address, a port and a feed mark into one line of digits.
 */
#include "nyrolink/scanloginaddress.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/upgradeaddress.h"

#include <algorithm>

namespace nyro {

std::optional<std::string> ScanLoginAddress::encode(std::string_view ipv4, quint16 port, quint16 feedPort)
{
    std::optional<std::string> line = UpgradeAddress::scramble(ipv4, port);
    if (!line)
        return std::nullopt;
    std::string out = line->substr(0, 16);
    int mark = feedPort % halv::kScanLoginMarkModulus;
    // Runs from the last digit back: mark 5009 puts 9 in column 15 and 5 in column 3.
    for (int j = 3; j >= 0; --j, mark /= 10)
        out[size_t(4 * j + 3)] = char('0' + mark % 10);
    std::string digits = std::to_string(port);
    // Port 80 becomes "0080", sent as "0800".
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    std::reverse(digits.begin(), digits.end());
    return out + digits;
}

} // namespace nyro
