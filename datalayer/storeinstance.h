#pragma once

// The process's one store of a kind (the level-1 and the level-2 store):
// made on first use on the calling thread, deleted with the application, and
// only ever used on the thread that made it. A call from another thread is a
// bug that would race the store's unlocked maps and its socket: a debug
// build stops on it, a release build logs it.

#include "platform/windowmessages.h"

#include <QCoreApplication>

namespace halv {

// Process id in the high half, the calling thread's id in the low half: what
// a store's Connect hands out, unique among running processes.
LParam StoreStatusToken();

// The one log line (or stop) for a store used off its thread.
void ReportStoreThread(const char* store, ThreadId owner, ThreadId caller);

template <class Store>
class StoreInstance {
public:
    static Store& Get(const char* name)
    {
        if (!s_store) {
            s_store = new Store;
            s_owner = currentThreadId();
            qAddPostRoutine(&Free);
        } else if (const ThreadId caller = currentThreadId(); caller != s_owner) {
            ReportStoreThread(name, s_owner, caller);
        }
        return *s_store;
    }

private:
    static void Free()
    {
        delete s_store;
        s_store = nullptr;
    }

    static inline Store* s_store = nullptr;
    static inline ThreadId s_owner = 0;
};

} // namespace halv
