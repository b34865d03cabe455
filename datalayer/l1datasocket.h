#pragma once

// The data layer's one link to the level-1 port of the local feed client. It
// announces the client, selects the update fields, answers the key prompt
// and turns fundamental, summary, update, regional and not-found lines into
// records for its store.
//
// Lines are assembled in a 4096-byte buffer: each CR or LF ends a line (so a
// CR LF pair also hands over an empty line, which is ignored). Record lines
// without a symbol are skipped and counted. A record line with fewer fields
// than its table applies the fields it has and is counted apart. A line that
// does not fit is a fault of the feed: it is counted and the link is dropped
// as a lost one, since a line with no end would leave it silent for good.
// (Lines assembled without a link, AssembleLines, skip it to its end.)
//
// Sends never wait and stay within the feed links' bound. A feed that takes
// nothing for kSendStallMs has failed, and the link is dropped as a lost one
// (feedwire/socketsendguard.h). A quiet feed is asked "S,REQUEST STATS";
// while that goes unanswered the store's link state says so, and the link
// stays.
//
// The socket lives on the thread that made its store and is used only there.

#include "datalayer/fundamentalrec.h"
#include "datalayer/l1nameresolver.h"
#include "datalayer/quoterec.h"
#include "datalayer/regquotedata.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "feedwire/suiteconstants.h"
#include "platform/straightreadturn.h"

#include <QTcpSocket>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace halv {

class CL1DataStore;

class CL1DataSocket : public QTcpSocket {
public:
    static constexpr int kBufferSize = kFeedLineBuffer;
    static constexpr std::string_view kDefaultClientName = "NYRO DOCS LIB";

    explicit CL1DataSocket(CL1DataStore& store);
    ~CL1DataSocket() override;

    // Set by "S,KEYOK", cleared by OnClose.
    bool IsKeyAccepted() const { return m_connected; }

    // Starts a link to 127.0.0.1:port unless one is open or on its way, then
    // handles this socket's own events (no others) until "S,KEYOK", for at
    // most tries waits of tryMs each. False at once when the link fails (a
    // refused connection), or when the tries run out; the link may still
    // finish later in the event loop then.
    bool ConnectAndWait(quint16 port, int tries, int tryMs);

    // Stores the name for later hellos and sends it now. A name holding a CR,
    // LF or NUL is refused (false): it could add a command.
    bool SetClientName(std::string_view name);
    const std::string& ClientName() const { return m_clientName; }

    // Bytes handed to the link, or -1 when it is not connected or has
    // stalled (the send would pass the bound, which stalls it).
    qint64 Send(std::string_view bytes);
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
    // Between these, sends on an accepted link are kept and written out
    // together at the end: a list of thousands of symbols goes in a few
    // writes, not one each. They nest; sends before the key go at once.
    void BeginBatch();
    void EndBatch();
    qint64 WatchSymbol(std::string_view symbol);
    qint64 UnwatchSymbol(std::string_view symbol);
    qint64 RegionalOn(std::string_view baseSymbol);
    qint64 RequestStats();
    qint64 SelectUpdateFields();

    // The events, as the link reports them. error is a socket error number
    // (platform/socketerrors.h), 0 for none.
    void OnReceive(int error);
    void OnConnect(int error);
    void OnClose(int error);

    // Assembles bytes as if they had been received, in buffer-sized pieces.
    void AssembleLines(const char* data, size_t size);
    // One complete line, without its line end.
    void DispatchLine(std::string_view line);

    void OnFundamentalMessage(std::string_view line);
    void OnSummaryMessage(std::string_view line);
    void OnUpdateMessage(std::string_view line);
    void OnRegionalMessage(std::string_view line);
    void OnSystemMessage(std::string_view line);
    void OnSymbolNotFound(std::string_view line);

    // Names of market and security type ids; null leaves them empty.
    void SetNameResolver(const CL1NameResolver* names) { m_names = names; }
    const CL1NameResolver* NameResolver() const { return m_names; }

    // The key answer setting (FeedKeyAnswer).
    static char KeyAnswer();

    // Lines handed over, empty ones included.
    std::uint64_t LineCount() const { return m_lineCount; }
    // Lines skipped as bad: overlong, or record lines that were malformed
    // (no symbol, or a regional line without its market centre).
    std::uint64_t BadLineCount() const { return m_badLineCount + m_lines.OverlongLines(); }
    // Record lines with fewer fields than their table, applied as far as
    // they go.
    std::uint64_t ShortLineCount() const { return m_shortLineCount; }
    std::uint64_t OverlongLineCount() const { return m_lines.OverlongLines(); }
    // Bytes of an unfinished line kept for the next receive.
    int KeptBytes() const { return m_lines.Kept(); }

private:
    void ProcessReceived(int count);
    bool HandOver(const char* line, size_t length, unsigned generation);
    // all: take the input to its end, as after the peer's close; otherwise
    // one turn of it.
    void onReadyRead(bool all = false);
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void startNewLink(quint16 port);
    // The quote line handlers share all but the summary's own steps.
    void QuoteLine(std::string_view line, bool summary);
    // named: the market centre texts the parse already named (ParseQuoteFields).
    void FinishQuote(sQuoteRec& q, unsigned named) const;
    std::string_view MarketName(long id) const;
    void RenameMarketCenter(sQuoteText& member) const;
    void SkipBadLine();
    void WriteBatch();

    CL1DataStore& m_store;
    std::string m_batch; // sends kept until the outermost EndBatch
    int m_batchDepth = 0;
    std::string m_clientName{kDefaultClientName};
    bool m_connected = false;
    const CL1NameResolver* m_names = nullptr;

    LineCutter m_lines{kBufferSize, LineCutter::EmptyLines::Keep};
    qint64 m_lastRead = 0; // bytes the last OnReceive read
    StraightReadTurn m_turn{[this] { onReadyRead(); }};
    unsigned m_linkGeneration = 0; // counts closes, to notice one made while lines are handed over

    bool m_connectReported = false; // OnConnect ran for this link
    bool m_closing = false;          // inside OnClose: the socket's own close reports are ours
    int m_closeError = 0;
    SocketSendGuard m_sendGuard; // a fault found: the link is dropped, nothing more is read

    // Working records for lines of symbols that are not stored yet.
    sQuoteRec m_workQuote;
    sFundamentalRec m_workFundamentals;
    sRegQuoteData m_workRegional;

    std::uint64_t m_lineCount = 0;
    std::uint64_t m_badLineCount = 0; // besides the overlong ones
    std::uint64_t m_shortLineCount = 0;
};

} // namespace halv
