#pragma once

#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/straightreadturn.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QTcpSocket;

namespace halv::scan {

class CMarketScanDoc;

// A line link of the scanner. Connecting blocks the caller but keeps the
// event loop running (a local loop with a time limit), so handlers of other
// links run meanwhile. Sending never waits: the line is queued on the socket,
// within the feed links' bound for a peer that does not read; a line past
// the bound, or a peer that takes none of what waits for kSendStallMs, has
// failed the link (feedwire/socketsendguard.h). Silence never fails it: a
// link with a question (AskWhenQuiet) asks its quiet peer and is told when
// that goes unanswered and when the peer sends again.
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
    // Shorter question times for tests (feedwire/feedsilence.h).
    void SetQuietTimes(FeedSilence::Times times) { m_sendGuard.SetQuietTimes(times); }
    const FeedSilence::Times& QuietTimes() const { return m_sendGuard.QuietTimes(); }
    // A question asked of the quiet feed is unanswered (the link is kept).
    bool IsUnanswered() const { return m_sendGuard.IsUnanswered(); }
    long QuestionsSent() const { return m_sendGuard.QuestionsSent(); }

    // The longest line kept; longer ones are dropped.
    static constexpr int kMaxLine = (1 << 20) - 2;
    static void ShowSocketError(int code);

protected:
    virtual int ProcessLine(std::string_view line) = 0;
    // After the lines of one receive.
    virtual void OnLinesRead() {}
    // The peer took nothing of what waits, or what waits would pass the
    // bound: the failed link ends the program as OnClose does for the error.
    virtual void OnSendStall(int error);
    // The peer closed the link; the default ends the program as OnClose(0).
    virtual void OnPeerClosed();
    void ExitProgram(int code);
    // After a silence, asks the peer (feedwire/socketsendguard.h).
    void AskWhenQuiet(std::function<std::string()> question, std::function<void(int seconds)> onQuiet)
    {
        m_sendGuard.AskWhenQuiet(std::move(question), std::move(onQuiet));
    }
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
