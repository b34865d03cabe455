/*
 * Pairs a flag byte per instrument with a list of candidates, so telling the rest visits just the
 * instruments that printed.
 */
#include "nyrolink/untoldprints.h"

namespace nyro {

void UntoldPrints::clear(size_t instruments)
{
    untold_.assign(instruments, 0);
    list_.clear();
}

void UntoldPrints::printed(int index)
{
    char& untold = untold_[size_t(index)];
    // One already told may still be in the list, so kListed, not kUntold, prevents a second entry.
    if (!(untold & kListed))
        list_.push_back(index);
    untold = kUntold | kListed;
}

void UntoldPrints::tellRest(const std::function<void(int)>& tell)
{
    while (!list_.empty()) {
        const int index = list_.back();
        list_.pop_back();
        char& untold = untold_[size_t(index)];
        untold &= char(~kListed); // one printed again while it is told is listed again
        if (untold & kUntold)
            tell(index);
    }
}

} // namespace nyro
