#include "datalayer/l1nameresolver.h"

#include <atomic>

namespace halv {

uint64_t CL1NameResolver::NextVersion()
{
    // One counter for the process, whichever library made the resolver.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace halv
