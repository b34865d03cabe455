/*
 * Records an instrument's start once and the earliest start of all; a start kept from an earlier
 * run blocks a later telling but still counts.
 */
#include "nyrolink/streamstarts.h"

namespace nyro {

void StreamStarts::clear(size_t instruments)
{
    told_.assign(instruments, 0);
    fresh_.clear();
    earliestUs_ = -1;
}

void StreamStarts::tell(int index, int64_t fromUs)
{
    if (told_[size_t(index)])
        return;
    told_[size_t(index)] = 1;
    fresh_.emplace_back(index, fromUs);
    noteEarliest(fromUs);
}

void StreamStarts::keep(int index, int64_t fromUs)
{
    noteEarliest(fromUs);
    told_[size_t(index)] = 1;
}

} // namespace nyro
