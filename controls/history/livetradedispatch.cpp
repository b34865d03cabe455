/*
 * Reads the price display code from a split line, leaving code unchanged on failure.
 */
#include "controls/history/livetradedispatch.h"

#include "controls/history/tradeupdatefields.h"

#include <cstdint>

namespace halv {

bool LiveTradeDispatch::DisplayCode(const std::vector<std::string_view>& f, bool exchange, int& code)
{
    const size_t n = exchange ? 39 : 40;
    int32_t value = 0;
    if (!ReadsAsFeedInteger(FieldAt(f, n), &value))
        return false;
    // Added in 64 bits, so 2147483640 plus 10 is refused instead of overflowing.
    const int64_t shown = int64_t(value) + (exchange ? 0 : 10);
    if (shown > INT32_MAX)
        return false;
    code = int(shown);
    return true;
}

} // namespace halv
