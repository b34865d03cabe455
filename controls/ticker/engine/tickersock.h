#pragma once

// The ticker's own line socket: every ticker window has one, with its own
// reader and buffers. Its connect result is WM_FEED_TICKER_CONNECT_RESULT
// and the end of its reader WM_FEED_SOCKET_LOST.
//
// Lines are not handed to the window one by one: a blocking hand-over costs
// the reader a turn of the window's event loop per line, and a list of
// thousands of symbols is answered by thousands of lines before its first
// trade. The reader queues them (bounded: when the window falls behind it
// waits, and the feed waits for it) and wakes the window once; the window
// takes everything waiting in one go, on its own thread.

#include "controls/linesocket/brxsock.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace halv::ticker {

class CTickerSock : public CBrxSock {
public:
    // Bytes of line text the queue holds before the reader waits: some
    // 15,000 quote lines, a few seconds of a whole busy list.
    static constexpr std::size_t kMaxWaitingBytes = 1 << 20;

    // Closes a socket still open, then makes a new one; false (said to the
    // user) when it cannot.
    bool CreateSocket();
    // The result is posted to window; false when the connect failed at once.
    bool StartConnect(quint16 port, Hwnd window);

    // On the window's thread, once WM_TICKER_LINES_WAITING came: every line
    // waiting, in order, with the message it would have been sent with.
    // Returns how many.
    using LineHandler = std::function<void(MsgId message, const char* line)>;
    int TakeLines(const LineHandler& handle);
    std::size_t WaitingBytes() const;

protected:
    bool HandOver(Hwnd target, MsgId message, const char* line) override;

private:
    // The lines waiting, one after the other in one text, each ended by a
    // NUL: a line costs no allocation of its own on either thread.
    struct Waiting {
        std::string text;
        std::vector<std::pair<MsgId, std::size_t>> lines; // message, start in text
        void clear()
        {
            text.clear();
            lines.clear();
        }
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    Waiting m_waiting;
    std::size_t m_waitingBytes = 0;
    bool m_wakePosted = false;
};

} // namespace halv::ticker
