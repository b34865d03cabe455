/*
 * Builds the status token from the process and thread ids, and reports a store used off its owning
 * thread; StoreInstance::Get passes in the two ids it found to differ.
 */
#include "datalayer/storeinstance.h"
#include "datalayer/datalayerlog.h"

namespace halv {

LParam StoreStatusToken()
{
    // The two ids share one 64-bit value without overlapping only while the thread id fits in 32
    // bits.
    return static_cast<LParam>((static_cast<uint64_t>(QCoreApplication::applicationPid()) << 32)
                               | currentThreadId());
}

void ReportStoreThread(const char* store, ThreadId owner, ThreadId caller)
{
#ifdef NDEBUG
    qCCritical(lcStore, "%s::Instance() called on thread %llu; the store belongs to thread %llu", store,
               static_cast<unsigned long long>(caller), static_cast<unsigned long long>(owner));
#else
    qFatal("%s::Instance() called on thread %llu; the store belongs to thread %llu", store,
           static_cast<unsigned long long>(caller), static_cast<unsigned long long>(owner));
#endif
}

} // namespace halv
