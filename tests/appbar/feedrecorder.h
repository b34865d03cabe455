#pragma once

#include "appbar/feedmessages.h"
#include "platform/windowhandle.h"

#include <QTest>
#include <utility>
#include <vector>

// A window that records the feed messages posted to it, as the bar gets them.
struct FeedRecorder {
    using Message = std::pair<halv::MsgId, halv::WParam>;

    FeedRecorder()
    {
        window.setProcedure([this](halv::MsgId msg, halv::WParam w, halv::LParam) {
            messages.emplace_back(msg, w);
            return halv::LResult(0);
        });
    }
    halv::Hwnd hwnd() const { return window.hwnd(); }
    int count(halv::MsgId msg, halv::WParam w = 0) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == msg && m.second == w;
        return n;
    }
    // Waits until the message has come `times` times in all.
    bool waitFor(halv::MsgId msg, halv::WParam w = 0, int times = 1, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return count(msg, w) >= times; }, ms);
    }

    halv::WindowHandle window;
    std::vector<Message> messages;
};
