#pragma once

#include "common/nyfstreamsocket.h"

namespace halv {
class CFeedRequestThread;
}

namespace halv::history {

// A request thread's level-1 link: its connect reaches the thread as a
// posted message (the hello goes out there), and every line goes to the
// thread's OnLevel1Line.
class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    // A quiet feed is asked "S,REQUEST STATS", never dropped; the thread
    // hears when that goes unanswered and when the feed sends again.
    explicit CNYFLevel1Socket(CFeedRequestThread* owner);

    void OnConnect(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CFeedRequestThread* m_owner;
};

} // namespace halv::history
