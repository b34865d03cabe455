/*
 * Turns the login server's digit line into an address and port by reversing each group of digits.
 * Decode does not validate, so IsWellFormed has to be asked first.
 */
#include "scanner/engine/scanloginreply.h"

#include "feedwire/suiteconstants.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace halv::scan {

bool ScanLoginReply::IsWellFormed(std::string_view reply)
{
    if (reply.size() != 20 && reply.size() != 21)
        return false;
    // The cast matters: isalpha is undefined for a negative char.
    return std::none_of(reply.begin(), reply.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

void ScanLoginReply::Decode(std::string_view reply, QString& address, int& port)
{
    std::string octets[4];
    for (int j = 0; j < 4; ++j) {
        const size_t at = size_t(4 * j);
        std::string digits(at < reply.size() ? reply.substr(at, 3) : std::string_view());
        std::reverse(digits.begin(), digits.end());
        const size_t first = digits.find_first_not_of('0');
        // In the header's example group 1, "721", turns into "127" and becomes the first octet;
        // "000" has no other digit and must still give "0".
        octets[kAddressGroupOrder[j]] = first == std::string::npos ? std::string("0") : digits.substr(first);
    }
    address = QString::fromLatin1((octets[0] + '.' + octets[1] + '.' + octets[2] + '.' + octets[3]).c_str());
    std::string portText(reply.size() > 16 ? reply.substr(16) : std::string_view());
    std::reverse(portText.begin(), portText.end());
    port = Atoi(std::string_view(portText));
}

} // namespace halv::scan
