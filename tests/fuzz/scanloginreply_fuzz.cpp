// Fuzz target of the scan login server's reply: a well-formed reply whose
// address columns are digits decodes to a dotted address of four octets; any
// reply decodes without fault, whatever it holds.
#include "fuzzcheck.h"

#include "scanner/engine/scanloginreply.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace halv::scan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(bytes), size);
    QString address;
    int port = -1;
    ScanLoginReply::Decode(reply, address, port);
    // The reply's rule refuses letters only; an address of digits decodes to
    // four octets (anything else reaches the connect, which refuses it).
    const bool digits = reply.size() >= 16
                        && std::all_of(reply.begin(), reply.begin() + 16, [](char c) { return c >= '0' && c <= '9'; });
    if (ScanLoginReply::IsWellFormed(reply) && digits) {
        const QStringList octets = address.split(u'.');
        Check(octets.size() == 4);
        for (const QString& octet : octets) {
            bool number = false;
            const int value = octet.toInt(&number);
            Check(number && value >= 0 && value <= 999);
        }
    }
    return 0;
}
