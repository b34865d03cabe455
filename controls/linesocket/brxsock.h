#pragma once

// A line socket to the local feed client: requests go out from the user
// interface thread; a reader thread of its own cuts the replies into lines
// (at LF, a CR stays in the line) and hands each one, blocking, to the
// window of the latest request. The descriptor is a plain one, so the user
// interface sends while the reader waits; Disconnect shuts it down to wake
// the reader and waits for the reader to end.
//
// No send blocks: what the descriptor does not take at once waits in a
// bounded backlog that the reader writes as the descriptor becomes writable.
// A feed that takes nothing (the backlog would pass its bound, or bytes wait
// kSendStallMs with none taken) has stalled: the link is dropped, and its end
// told as any other. A line too long to hand over (kLineSize - 1 characters
// and more: a feed's list of a whole watch list's unknown symbols) is skipped
// to its end; one past kMaxLineBytes is a fault of the feed, as a line with no
// end would leave the link silent for good: the link is dropped the same way.
// Silence never ends the link (feedwire/feedsilence.h): a feed that has sent
// nothing for a while is asked "S,REQUEST STATS"; while that goes unanswered
// the connect window is posted WM_FEED_QUIET with the seconds (again as they
// grow), and WM_FEED_QUIET 0 at the next bytes.

#include "controls/linesocket/circularbuffer.h"
#include "controls/linesocket/linesocketmessages.h"
#include "feedwire/feedsilence.h"
#include "feedwire/sendbacklog.h"
#include "feedwire/suiteconstants.h"
#include "platform/windowmessages.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

namespace halv {

class CBrxSock {
public:
    static constexpr int kRingSize = 131074;
    static constexpr int kReceiveSize = 131072;
    static constexpr int kLineSize = 16384; // a line has at most 16,383 characters
    // The longest line the link takes, skipped or not: the unknown symbols of
    // a 100,000-symbol list are some 1 MB.
    static constexpr std::size_t kMaxLineBytes = 4 << 20;
    static constexpr int kLinesPerAck = 99;
    static constexpr std::string_view kClientName = "S,SET CLIENT NAME,HalvNyro Ticker\n";
    static constexpr std::string_view kAckLine = "A\n";

    CBrxSock();
    virtual ~CBrxSock();
    CBrxSock(const CBrxSock&) = delete;
    CBrxSock& operator=(const CBrxSock&) = delete;

    // Makes the stream socket, closing an old one; false when it cannot.
    bool Create();
    bool IsValid() const { return m_fd.load() >= 0; }

    // Connects to 127.0.0.1:port for window, blocking; the result is posted
    // to window as WM_FEED_CONNECT_RESULT.
    bool StartConnect(quint16 port, Hwnd window);
    virtual void OnConnect(int error);
    void FinishConnect();
    // Posts the result to the notify window.
    virtual void NotifyConnectStatus(bool connected, int error);

    // Every line from now on goes to window; lines that are not 'F', 'P' or
    // 'Q' with responseMessage. Never waits for the feed: true once the text
    // is sent or waits to be; false when the link is down or stalled.
    bool SendRequest(std::string_view text, Hwnd window, MsgId responseMessage);
    // The reader's own sends (acknowledgements), behind any request waiting.
    bool SendRaw(const char* bytes, int length);
    // Bytes the backlog keeps because the kernel did not take them yet.
    std::size_t UnsentBytes() const;
    // Whether the link was dropped because the feed took nothing.
    bool Stalled() const { return m_stalled.load(); }
    // Whether the link was dropped for a line past kMaxLineBytes.
    bool LineTooLong() const { return m_lineTooLong.load(); }
    // How long bytes may wait with none taken (tests shorten it).
    void SetStallAfter(std::chrono::milliseconds after);
    // Shorter question times for tests; before the link.
    void SetQuietTimes(FeedSilence::Times times) { m_quietTimes = times; }
    const FeedSilence::Times& QuietTimes() const { return m_quietTimes; }
    // A question of this link is unanswered (the link is kept).
    bool IsUnanswered() const { return m_unanswered.load(); }
    // Questions sent, all told.
    long QuestionsSent() const { return m_questions.load(); }
    // Closes; false when already closed. Waits for the reader to end.
    bool Disconnect();
    virtual bool Close() { return Disconnect(); }

    // A message box; from another thread than the user interface's it is
    // shown later, without waiting for it.
    void ShowError(const QString& text) const;
    void ShowErrorNumber(const QString& text, int code) const;

    bool IsConnected() const { return m_connected.load(); }
    void SetAcknowledge(bool on) { m_acknowledge.store(on); }
    bool Acknowledges() const { return m_acknowledge.load(); }
    int ResetCount() const { return m_resetCount.load(); }
    quint16 Port() const { return m_port; }

protected:
    // StartConnect with the result message and the connect mode: mode 1 ends
    // the reader with WM_FEED_LINK_STATUS, any other with WM_FEED_SOCKET_LOST.
    bool Connect(quint16 port, Hwnd window, MsgId connectMessage, int connectMode);
    // Starts the reader; the ticker's own connect ends here too.
    void StartReader();
    // Gives one line to target, on the reader; false when the socket closed
    // first. Here a blocking send; a subclass may queue the line instead.
    virtual bool HandOver(Hwnd target, MsgId message, const char* line);
    bool IsStopping() const { return m_stopping.load(); }

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_acknowledge{true};
    std::atomic<int> m_ackCounter{1};
    std::atomic<int> m_resetCount{0};
    QString m_host;
    quint16 m_port = 0;
    Hwnd m_connectWindow = kNoWindow;
    MsgId m_connectMessage = 0;
    int m_connectMode = 0;
    Hwnd m_notifyWindow = kNoWindow;
    MsgId m_notifyMessage = 0;
    std::atomic<Hwnd> m_requestWindow{kNoWindow};
    std::atomic<MsgId> m_responseMessage{0};

private:
    enum class Queued { Taken, Failed, Stalled };
    // Keeps bytes behind those waiting and sends what the descriptor takes
    // now; Failed sets error to the send's errno.
    Queued Queue(std::string_view bytes, int& error);
    // On the reader: sends what waits; false once the link failed or stalled.
    bool FlushBacklog();
    // Says so and drops the link; its reader ends and tells the window.
    void DropStalled(std::size_t waiting);
    void WakeReader();
    void ReaderThreadProc();
    // On the reader, with nothing come: asks, or tells of an unanswered question.
    void LookQuiet(FeedSilence& silence);
    // On the reader: tells the connect window of the quiet link.
    void TellQuiet(int seconds);
    // Delivers one line; false when the reader must end without a word.
    bool Deliver(const char* line, bool& delivered);
    void CloseDescriptor();

    std::atomic<int> m_fd{-1};
    CCircularBuffer m_ring{kRingSize, '\n'};
    std::thread m_reader;
    std::atomic<bool> m_stopping{false};
    std::mutex m_closing; // one Disconnect at a time
    mutable std::mutex m_sending; // the backlog, from the user interface and the reader
    SendBacklog m_backlog;
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_lineTooLong{false};
    FeedSilence::Times m_quietTimes;       // read by the reader, set before it starts
    std::atomic<bool> m_unanswered{false}; // for a look from outside
    std::atomic<long> m_questions{0};
    int m_wake = -1; // an event descriptor: bytes wait for the reader to send
};

} // namespace halv
