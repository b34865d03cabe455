#pragma once

// The level-2 store's one link to the local feed client. It announces the
// client, turns depth lines into book updates in its store, and sends the
// watch ("w<sym>\r\n"), unwatch ("r<sym>\n") and market-maker name ("m<id>\n")
// requests. Lines it reads, by first character:
//   2 / Z  one maker's quote: sym, mmid, bid, ask, bid size, ask size,
//          bid time, date, condition (hex), ask time, bid quoted, ask quoted
//   C / O  connected; market closed / open
//   M      "M,<mmid>,<name>"
//   T      server time, "HH:MM:SS" from index 11
//   n      "n,<sym>," no depth for the symbol
// Sends never wait and stay within the feed links' bound. A feed that takes
// nothing for kSendStallMs or sends a line longer than kMaxUnfinished has
// failed (feedwire/socketsendguard.h): the link is dropped and its store says
// it is lost. A quiet feed is asked the name of the last maker met; while
// that goes unanswered the store's link state says so, and the link stays.
// Used only on the thread that made it; no event loop is needed while
// CL2DataStore::Connect waits, which handles this socket alone.

#include "datalayer/l2mmidrec.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/straightreadturn.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QTcpSocket;

namespace halv {

class CL2DataStore;

class CL2DataSocket {
public:
    // The longest line kept; a longer one drops the link.
    static constexpr int kMaxUnfinished = 1048575;

    explicit CL2DataSocket(CL2DataStore& store);
    ~CL2DataSocket();
    CL2DataSocket(const CL2DataSocket&) = delete;
    CL2DataSocket& operator=(const CL2DataSocket&) = delete;

    // Kept for later hellos and sent at once when the link is up.
    void SetClientName(const std::string& name);
    const std::string& GetClientName() const { return m_clientName; }
    bool IsConnected() const { return m_connected; }

    // A fresh socket (an old one is dropped); false when it cannot be made.
    bool Create();
    // Starts connecting to 127.0.0.1:port.
    void StartConnect(unsigned short port);
    // Waits up to ms for this socket's events alone, handling what arrives.
    // false once the socket is closed (refused, lost or never started).
    bool WaitEvents(int ms);
    // A fresh socket connecting to 127.0.0.1:port, then up to tries waits of
    // tryMs each for the first C or O line; a refused or lost link ends them
    // at once. True once the line has come.
    bool ConnectAndWait(unsigned short port, int tries, int tryMs);
    // Bytes sent, or -1 when there is no open link or it has stalled.
    int Send(std::string_view text);
    // Whether the link was dropped because the feed took nothing sent to it.
    bool IsStalled() const { return m_sendGuard.Stalled(); }
    // How long bytes may wait with none taken (tests shorten it).
    void SetStallAfter(std::chrono::milliseconds after) { m_sendGuard.SetStallAfter(after); }
    // Shorter question times for tests (feedwire/feedsilence.h).
    void SetQuietTimes(FeedSilence::Times times) { m_sendGuard.SetQuietTimes(times); }
    const FeedSilence::Times& QuietTimes() const { return m_sendGuard.QuietTimes(); }
    // A question asked of the quiet feed is unanswered (the link is kept).
    bool IsUnanswered() const { return m_sendGuard.IsUnanswered(); }
    long QuestionsSent() const { return m_sendGuard.QuestionsSent(); }

    void OnConnect(int error);
    // Clears the connected flag and closes; nobody else is told.
    void OnClose(int error);
    void OnReceive();
    void DispatchLine(std::string_view line);

    // Parsing, also for tests. Each returns 0 for a field of the wrong form.
    static int64_t ParseTime(std::string_view field);
    static int ParseDate(std::string_view field);
    // false when the line holds no symbol. A value no market gives (text not
    // wholly a number, NaN, an infinity, a price past the bound, a size below
    // zero or past 2^63-1, a date that is no day from 1900 on) is refused
    // alone: its bit (L2QuoteValue) goes into refused and entry holds 0
    // there; the rest of the quote stands.
    static bool ParseMarketMakerQuote(std::string_view line, std::string& symbol, CL2MMIDRec& entry,
                                      unsigned* refused = nullptr);

private:
    void OnMarketMakerQuote(std::string_view line);
    void OnMarketMakerName(std::string_view line);
    void OnServerTime(std::string_view line);
    void OnSymbolNotFound(std::string_view line);
    void SetConnected();
    // A fault of the link, told from the event loop: it is dropped as a lost one.
    void OnLinkLost(int error);

    CL2DataStore& m_store;
    std::string m_clientName;
    bool m_connected = false;
    uint64_t m_refused = 0; // depth quotes refused for their values
    std::string m_maker;    // the last maker met: whose name a quiet link asks
    std::unique_ptr<QObject> m_guard; // context of the socket's signals
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<LineCutter> m_lines; // made with the first socket
    int m_closeError = 0;
    // A fault found: nothing more is read.
    SocketSendGuard m_sendGuard{[this](int error) { OnLinkLost(error); }};
    StraightReadTurn m_turn{[this] { OnReceive(); }};
};

} // namespace halv
