// Fuzz target of the feed's line cutter: bytes go in pieces of every size
// into cutters of small and real capacities, keeping or dropping empty lines,
// and what comes out must equal a byte-at-a-time model of the same rules.
// The first byte picks the piece size, the capacity and the empty-line rule.
#include "feedwire/linecutter.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <string>
#include <vector>

using halv::LineCutter;

namespace {

struct Model {
    int capacity = 0;
    bool keepEmpty = false;
    std::string pending;
    bool skipping = false;
    std::uint64_t overlong = 0;
    std::vector<std::string> lines;

    void feed(char c)
    {
        if (c == '\r' || c == '\n') {
            if (skipping)
                skipping = false;
            else if (!pending.empty() || keepEmpty)
                lines.push_back(pending);
            pending.clear();
            return;
        }
        if (skipping)
            return;
        pending += c;
        if (static_cast<int>(pending.size()) >= capacity - 1) { // no room left for its end
            pending.clear();
            skipping = true;
            ++overlong;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const int capacities[] = {2, 3, 17, 64, 65, 200, 4096};
    const int capacity = capacities[(bytes[0] >> 4) % std::size(capacities)];
    const bool keepEmpty = bytes[0] & 0x08;
    const size_t piece = 1 + (bytes[0] & 0x07) * 29;
    const char* data = reinterpret_cast<const char*>(bytes) + 1;
    const size_t length = size - 1;

    Model model;
    model.capacity = capacity;
    model.keepEmpty = keepEmpty;
    for (size_t i = 0; i < length; ++i)
        model.feed(data[i]);

    LineCutter cutter(capacity, keepEmpty ? LineCutter::EmptyLines::Keep : LineCutter::EmptyLines::Drop);
    std::vector<std::string> lines;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = length - at < piece ? length - at : piece;
        cutter.Feed(data + at, n, [&](const char* line, size_t count) {
            Check(line[count] == '\0');
            lines.emplace_back(line, count);
            return true;
        });
        Check(cutter.Room() >= 1 && cutter.Kept() >= 0 && cutter.Kept() + cutter.Room() == capacity - 1);
    }
    Check(lines == model.lines);
    Check(cutter.OverlongLines() == model.overlong);
    Check(cutter.Kept() == static_cast<int>(model.pending.size()));
    return 0;
}
