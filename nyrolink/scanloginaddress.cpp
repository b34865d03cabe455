#include "nyrolink/scanloginaddress.h"

#include "nyrolink/upgradeaddress.h"

#include <algorithm>

namespace nyro {

std::optional<std::string> ScanLoginAddress::encode(std::string_view ipv4, quint16 port)
{
    std::optional<std::string> line = UpgradeAddress::scramble(ipv4, port);
    if (!line)
        return std::nullopt;
    std::string out = line->substr(0, 16);
    for (int j = 0; j < 4; ++j)
        out[size_t(4 * j + 3)] = kFiller;
    std::string digits = std::to_string(port);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    std::reverse(digits.begin(), digits.end());
    return out + digits;
}

} // namespace nyro
