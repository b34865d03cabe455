#pragma once

#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/straightreadturn.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <string_view>

class QTcpSocket;

namespace halv::scan {

class CMarketScanDoc;

// A line link of the scanner. Connecting blocks the caller but keeps the
// event loop running (a local loop with a time limit), so handlers of other
// links run meanwhile. Sending never waits: the line is queued on the socket,
// within the feed links' bound for a peer that does not read; a line past
// the bound, or a peer that takes none of what waits for kSendStallMs, has
// failed the link (feedwire/socketsendguard.h). With an idle limit, so has a
// peer that sends nothing at all for longer than the pace of its time lines
// allows (TimeLineSeen, feedwire/feedpace.h); one that told the time once or
// never is not held to it.
// Received bytes are cut into lines at LF, a CR before it kept, and each line
// goes to ProcessLine; a batch of them ends with OnLinesRead. A failed link
// ends the program through the document.
class CHalvSocket : public QObject {
    Q_OBJECT
public:
    explicit CHalvSocket(CMarketScanDoc* doc, QObject* parent = nullptr);
    ~CHalvSocket() override;

    bool ConnectTo(const QString& address, int port, int bufferSize, bool noLinger);
    // shownAs: what a failure message names instead of the text (a line
    // that carries a login); empty names the text itself.
    bool SendLine(std::string_view text, const QString& shownAs = QString());
    bool IsConnected() const { return m_bConnected; }
    void Close();

    // What a receive hands on: the bytes cut into lines.
    void OnReceiveBytes(const char* data, size_t size);
    // The link failed with a socket error number (0: the peer closed it).
    virtual void OnClose(int error);

    // Whether the link was dropped for a peer that took nothing.
    bool IsStalled() const { return m_sendGuard.Stalled(); }
    // Whether the link was dropped for a peer that went silent.
    bool IsSilent() const { return m_sendGuard.Silent(); }
    // The floor of how long the peer may send nothing once the pace of its
    // time lines is known (tests shorten it); zero, the default, is off.
    void SetIdleLimit(std::chrono::milliseconds limit) { m_sendGuard.SetIdleLimit(limit); }
    std::chrono::milliseconds IdleLimit() const { return m_sendGuard.IdleLimit(); }
    // What the link is held to now; zero while it is held to none.
    std::chrono::milliseconds SilenceLimit() const { return m_sendGuard.SilenceLimit(); }
    bool IsTimeTold() const { return m_sendGuard.IsTimeTold(); }

    // The longest line kept; longer ones are dropped.
    static constexpr int kMaxLine = (1 << 20) - 2;
    static void ShowSocketError(int code);

protected:
    virtual int ProcessLine(std::string_view line) = 0;
    // After the lines of one receive.
    virtual void OnLinesRead() {}
    // The peer took nothing of what waits, what waits would pass the bound,
    // or the peer went silent past its own pace: the failed link ends the
    // program as OnClose does for the error.
    virtual void OnSendStall(int error);
    // The peer closed the link; the default ends the program as OnClose(0).
    virtual void OnPeerClosed();
    void ExitProgram(int code);
    // A time line came: every one sets the pace the link is held to.
    void TimeLineSeen() { m_sendGuard.TimeLineSeen(); }
    // A scan link's close: the server closing it ends the program with the
    // scan links' message, an error as OnClose does.
    void OnScanLinkClose(int error);
    int ReportSocketError(int code);

    CMarketScanDoc* m_pDoc;
    bool m_bConnected = false;

private:
    void OnReadyRead();
    void ReadLines();
    void OnSocketError();
    void OnPeerClosedRead();
    void OnStalled();

    QTcpSocket* m_socket;
    halv::LineCutter m_cutter;
    SocketSendGuard m_sendGuard{[this](int) { OnStalled(); }};
    bool m_connecting = false;
    bool m_closing = false;
    // A close that comes while a read is under way (a handler's nested event
    // loop) waits for it: the lines the outer read hands out come first.
    bool m_reading = false;
    bool m_closedWhileReading = false;
    StraightReadTurn m_turn{[this] { OnReadyRead(); }};
};

} // namespace halv::scan
