#pragma once

// A system table fetched from the local feed client's lookup port: one short
// blocking exchange on 127.0.0.1 (request line out, reply lines back until
// "!ENDMSG!"). Subclasses name the request and keep the parsed table. Nothing
// is fetched on construction, so a table may be a static object.


#include "feedwire/suiteconstants.h"

#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

class QTcpSocket;

class CLookupSystemInfo {
public:
    // The whole exchange (connect, send, reply) gives up after this long, so a
    // feed that accepts and never answers cannot hold a window.
    static constexpr int kDefaultTimeLimitMs = 3000;
    // Bytes taken per receive.
    static constexpr int kReceiveChunk = 65535;
    static constexpr int kEntries = 256;

    CLookupSystemInfo();
    virtual ~CLookupSystemInfo();
    CLookupSystemInfo(const CLookupSystemInfo&) = delete;
    CLookupSystemInfo& operator=(const CLookupSystemInfo&) = delete;

    // Connects to 127.0.0.1:port and sends the request; true when every byte
    // went out within the time limit. A feed that takes none of what waits
    // for the send stall time (feedwire's) is given up sooner.
    virtual bool SendRequest(const std::string& request, unsigned short port);
    // Appends the reply to the reply text: the text before "!ENDMSG!" without
    // leading CR and LF; the whole text when the connection ends (or the time
    // limit passes) first; nothing, and the reply text emptied, when it holds
    // "!SYNTAX_ERROR!". Then closes the socket.
    virtual void ReadReply();
    // Fetches and parses the subclass's own table.
    virtual void Request() = 0;

    void SetTimeLimit(int ms) { m_timeLimitMs = ms; }
    void SetSendStallAfter(std::chrono::milliseconds after) { m_sendStallAfter.store(after); }
    // The lookup port to use in place of the registry's "LookupPort"; 0 the registry's.
    void SetPort(unsigned short port) { m_port = port; }
    int TimeLimit() const { return m_timeLimitMs; }

    using Fields = std::span<const std::string_view>;
    // Walks the reply's LF-ended lines (text after the last LF is ignored; a
    // CR before the LF belongs to the line end). Each line is cut at runs of
    // commas; the first token's atoi is the code. Lines without tokens and
    // codes outside 0-255 are skipped; take gets the code and the tokens after
    // it.
    static void ParseReply(std::string_view reply,
                           const std::function<void(int code, Fields fields)>& take);

protected:
    // Empties the reply text, then sends the request to the lookup port and
    // reads the reply; false when the request could not be sent.
    bool Fetch(const std::string& request);

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<QTcpSocket> m_socket;
    std::string m_reply;

private:
    void CloseSocket();

    int m_timeLimitMs = kDefaultTimeLimitMs;
    std::atomic<std::chrono::milliseconds> m_sendStallAfter{std::chrono::milliseconds(halv::kSendStallMs)};
    std::atomic<unsigned short> m_port{0};
    QDeadlineTimer m_deadline;
};
