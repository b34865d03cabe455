#pragma once

// Waiting for something not to happen: what a window would do about a
// message it has been posted happens when it handles that message, and posts
// to this thread's windows are handled in order. So once a marker posted
// after it has come through, the window has had its turn.

#include "platform/windowhandle.h"
#include "platform/windowmessages.h"

#include <QTest>

namespace halvtest {

// True once the messages posted to this thread's windows before the call
// have been handled.
inline bool EarlierPostsHandled(int limitMs = 20000)
{
    bool reached = false;
    halv::WindowHandle marker([&](halv::MsgId, halv::WParam, halv::LParam) {
        reached = true;
        return halv::LResult(0);
    });
    return halv::postMessage(marker.hwnd(), halv::WM_NULL) && QTest::qWaitFor([&] { return reached; }, limitMs);
}

} // namespace halvtest
