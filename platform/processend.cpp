/*
 * Keeps the end's kind in one atomic that Begin can only raise, so threads need no lock.
 */
#include "platform/processend.h"

#include "platform/platformlog.h"

namespace halv {

std::atomic<int> ProcessEnd::s_kind{int(ProcessEnd::Kind::None)};

void ProcessEnd::Begin(Kind kind)
{
    int now = s_kind.load();
    while (int(kind) > now) {
        // On failure now is reloaded, so the loop checks again that kind is still higher; only the
        // winner logs.
        if (s_kind.compare_exchange_weak(now, int(kind))) {
            qCInfo(lcDialogs) << (kind == Kind::Unattended ? "an unattended end has begun: no question opens"
                                                           : "the user's end has begun");
            return;
        }
    }
}

ProcessEnd::Kind ProcessEnd::Current()
{
    return Kind(s_kind.load());
}

void ProcessEnd::ResetForTest()
{
    s_kind.store(int(Kind::None));
}

} // namespace halv
