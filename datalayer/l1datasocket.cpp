#include "datalayer/l1datasocket.h"
#include "feedwire/feedkeyanswer.h"

#include "datalayer/datalayerlog.h"
#include "platform/leadingnumber.h"
#include "platform/straightread.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"
#include "feedwire/suiteconstants.h"

#include "common/splitcommalist.h"
#include "platform/registrystore.h"
#include "platform/socketerrors.h"
#include "feedwire/exchangetime.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>

#include <algorithm>
#include <cstring>


namespace halv {

namespace {

constexpr int kSocketBufferBytes = 1048576;

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// A NUL ends a line, as it did in the zero-terminated receive buffer. The
// field parser stops at one by itself.
std::string_view UpToNul(std::string_view line)
{
    if (const void* nul = std::memchr(line.data(), '\0', line.size()))
        return line.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - line.data()));
    return line;
}

// The symbol of a record line: from index 2 to the next ",". Empty when the
// line has none there (a NUL first ends the line).
std::string_view RecordSymbol(std::string_view line)
{
    if (line.size() < 3 || line[1] != ',')
        return {};
    const size_t comma = line.find(',', 2);
    if (comma == std::string_view::npos)
        return {};
    const std::string_view symbol = line.substr(2, comma - 2);
    return symbol.find('\0') == std::string_view::npos ? symbol : std::string_view();
}

// Field n of the line, the line kind being field 0: the text between the nth
// and the next ","; empty when the line has fewer commas.
std::string_view LineField(std::string_view line, int n)
{
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos)
        return {};
    return line.substr(start, comma - start);
}

int SignState(double value)
{
    return value > 0.0 ? kQuoteUp : value < 0.0 ? kQuoteDown : kQuoteFlat;
}

void SetSignState(sQuoteValue& member)
{
    if (member.state != kQuoteNeverSet)
        member.state = SignState(member.value);
}

} // namespace

CL1DataSocket::CL1DataSocket(CL1DataStore& store)
    : m_store(store), m_sendGuard([this](int error) {
          if (state() != ConnectedState)
              return;
          m_closeError = error;
          abort(); // disconnected: OnClose
      })
{
    m_sendGuard.Attach(this);
    // A quiet feed is asked, never dropped: its answer is an "S,STATS," line.
    m_sendGuard.AskWhenQuiet([] { return std::string(kRequestStatsLine); },
                             [this](int seconds) { m_store.LinkState().SetQuiet(seconds); });
    PrepareStraightRead(*this);
    connect(this, &QTcpSocket::connected, this, [this] {
        setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
        setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
        m_connectReported = true;
        OnConnect(0);
    });
    connect(this, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    connect(this, &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
    connect(this, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { onError(e); });
}

CL1DataSocket::~CL1DataSocket()
{
    blockSignals(true);
    abort();
}

char CL1DataSocket::KeyAnswer()
{
    return FeedKeyAnswer::read();
}

// ---- the link

void CL1DataSocket::startNewLink(quint16 port)
{
    blockSignals(true);
    abort();
    blockSignals(false);
    m_lines.Reset();
    m_batch.clear(); // kept for the link before
    m_connectReported = false;
    m_closeError = 0;
    m_sendGuard.Reset();
    ++m_linkGeneration;
    connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

bool CL1DataSocket::ConnectAndWait(quint16 port, int tries, int tryMs)
{
    // A link left waiting by an earlier call is waited for again, not replaced.
    if (state() == UnconnectedState)
        startNewLink(port);
    const QPointer<CL1DataSocket> alive(this);
    for (int i = 0; i < tries && !m_connected; ++i) {
        QDeadlineTimer step(tryMs);
        while (!m_connected && !step.hasExpired()) {
            if (state() == UnconnectedState)
                return false; // refused, or lost before the key
            const int ms = static_cast<int>(std::max<qint64>(step.remainingTime(), 1));
            // Only this socket's events run here: no other window or timer
            // is re-entered while a caller waits.
            if (state() != ConnectedState)
                waitForConnected(ms);
            else
                waitForReadyRead(ms);
            if (!alive)
                return false;
        }
    }
    return m_connected;
}

void CL1DataSocket::onError(QAbstractSocket::SocketError error)
{
    if (m_closing)
        return;
    const int code = socketErrorFromQt(error);
    if (!m_connectReported) {
        m_connectReported = true;
        OnConnect(code);
        return;
    }
    // The peer closing the link is an orderly close.
    m_closeError = error == QAbstractSocket::RemoteHostClosedError ? 0 : code;
}

void CL1DataSocket::onDisconnected()
{
    if (m_closing)
        return;
    if (bytesAvailable() > 0 && !m_sendGuard.Failed())
        onReadyRead(true);
    OnClose(m_closeError);
}

void CL1DataSocket::onReadyRead(bool all)
{
    // Take what arrived, one buffer's room at a time: the kernel holds it, Qt
    // at most a byte. A read short of the room took the last of it; a feed
    // that never pauses is read in turns.
    const StraightReadTurn::Wake wake = m_turn.Enter();
    if (!wake)
        return; // a handler's event loop: the read under way goes on
    const unsigned generation = m_linkGeneration;
    while ((state() == ConnectedState || bytesAvailable() > 0) && generation == m_linkGeneration && !m_sendGuard.Failed()) {
        const int room = m_lines.Room();
        m_lastRead = 0;
        OnReceive(0);
        if (m_lastRead <= 0 || StraightReadDrained(*this, m_lastRead, room))
            break;
        if (!all && m_turn.Spent())
            break;
    }
}

void CL1DataSocket::OnConnect(int error)
{
    if (error != 0)
        return; // the tries of Connect run out, or fail at once
    std::string hello = "S,SET CLIENT NAME,";
    hello += m_clientName;
    hello += '\n';
    Send(hello);
    Send("S,SET PROTOCOL,5.2\n");
    SelectUpdateFields();
}

void CL1DataSocket::OnClose(int error)
{
    qCInfo(lcL1, "level-1 link closed (error %d)", error);
    m_connected = false;
    m_store.BroadcastConnectStatus(0);
    // Closed under its users, or by the last of them: the next one starts afresh.
    if (m_store.UseCount() > 0)
        m_store.LinkState().SetDown();
    else
        m_store.LinkState().SetConnecting();
    m_closing = true;
    WriteBatch();
    flush(); // what was sent before the close still goes out
    abort();
    m_closing = false;
    m_lines.Reset();
    ++m_linkGeneration;
}

// ---- sending

qint64 CL1DataSocket::Send(std::string_view bytes)
{
    if (state() != ConnectedState)
        return -1;
    if (m_batchDepth > 0 && m_connected) {
        m_batch.append(bytes);
        return static_cast<qint64>(bytes.size());
    }
    WriteBatch(); // what was kept goes first
    return m_sendGuard.Write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void CL1DataSocket::BeginBatch()
{
    ++m_batchDepth;
}

void CL1DataSocket::EndBatch()
{
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        WriteBatch();
}

void CL1DataSocket::WriteBatch()
{
    if (m_batch.empty())
        return;
    if (state() == ConnectedState)
        m_sendGuard.Write(m_batch.data(), static_cast<qint64>(m_batch.size()));
    m_batch.clear();
}

bool CL1DataSocket::SetClientName(std::string_view name)
{
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    m_clientName.assign(name);
    std::string line = "S,SET CLIENT NAME,";
    line += name;
    line += '\n';
    Send(line);
    return true;
}

qint64 CL1DataSocket::WatchSymbol(std::string_view symbol)
{
    std::string line = "w";
    line += symbol;
    line += '\n';
    return Send(line);
}

qint64 CL1DataSocket::UnwatchSymbol(std::string_view symbol)
{
    std::string line = "r";
    line += symbol;
    line += '\n';
    return Send(line);
}

qint64 CL1DataSocket::RegionalOn(std::string_view baseSymbol)
{
    std::string line = "S,REGON,";
    line += baseSymbol;
    line += '\n';
    return Send(line);
}

qint64 CL1DataSocket::RequestStats()
{
    return Send(kRequestStatsLine);
}

qint64 CL1DataSocket::SelectUpdateFields()
{
    std::string line = "S,SELECT UPDATE FIELDS";
    for (std::string_view name : L1UpdateFields) {
        line += ',';
        line += name;
    }
    line += '\n';
    return Send(line);
}

// ---- line assembly

void CL1DataSocket::OnReceive(int error)
{
    if (error != 0)
        return;
    // The cutter always leaves room: a line that fills the buffer is dropped
    // up to its end rather than a read asked for nothing.
    const qint64 n = ReadStraight(*this, m_lines.ReceiveAt(), m_lines.Room());
    m_lastRead = n;
    if (n <= 0)
        return;
    ProcessReceived(static_cast<int>(n));
}

void CL1DataSocket::AssembleLines(const char* data, size_t size)
{
    const unsigned generation = m_linkGeneration;
    m_lines.Feed(data, size, [this, generation](const char* line, size_t length) {
        return HandOver(line, length, generation);
    });
}

void CL1DataSocket::ProcessReceived(int count)
{
    const unsigned generation = m_linkGeneration;
    const std::uint64_t overlong = m_lines.OverlongLines();
    const bool whole = m_lines.Cut(count, [this, generation](const char* line, size_t length) {
        return HandOver(line, length, generation);
    });
    if (whole && m_lines.OverlongLines() != overlong)
        m_sendGuard.LineTooLong(kBufferSize - 2);
}

void CL1DataSocket::SkipBadLine()
{
    ++m_badLineCount;
    qCInfo(lcL1, "bad line skipped (%llu so far)", static_cast<unsigned long long>(BadLineCount()));
}

bool CL1DataSocket::HandOver(const char* line, size_t length, unsigned generation)
{
    DispatchLine(std::string_view(line, length));
    return generation == m_linkGeneration; // the link closed while a line was handled
}

void CL1DataSocket::DispatchLine(std::string_view line)
{
    ++m_lineCount;
    if (line.empty())
        return;
    switch (line.front()) {
    case 'F': OnFundamentalMessage(line); break;
    case 'P': OnSummaryMessage(line); break;
    case 'Q': OnUpdateMessage(line); break;
    case 'R': OnRegionalMessage(line); break;
    case 'S': OnSystemMessage(UpToNul(line)); break;
    case 'T':
        ExchangeTime::ReportFeedTime(UpToNul(line));
        break;
    case 'n': OnSymbolNotFound(UpToNul(line)); break;
    default: break;
    }
}

// ---- lines

std::string_view CL1DataSocket::MarketName(long id) const
{
    return m_names ? m_names->ListedMarketName(id) : std::string_view();
}

void CL1DataSocket::OnSystemMessage(std::string_view line)
{
    if (StartsWith(line, "S,KEYOK")) {
        m_connected = true;
        m_store.LinkState().SetLive();
        if (m_names)
            m_names->Retry();
        m_store.BroadcastConnectStatus(1);
    } else if (StartsWith(line, "S,KEY,")) {
        const char answer[] = {'S', ',', 'K', 'E', 'Y', ',', KeyAnswer(), '\r', '\n'};
        Send(std::string_view(answer, sizeof answer));
    } else if (StartsWith(line, "S,CUST,")) {
        QStringList pieces;
        SplitCommaList(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())), pieces);
        if (pieces.size() >= 6)
            m_store.SetCustValue(pieces.at(5).toStdString());
    } else if (StartsWith(line, "S,STATS,")) {
        QStringList pieces;
        SplitCommaList(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())), pieces);
        if (pieces.size() >= 15)
            m_store.SetStatsValue(pieces.at(14).toStdString());
    } else if (StartsWith(line, "S,SERVER CONNECTED")) {
        RequestStats();
        m_store.RewatchAll();
    }
}

void CL1DataSocket::OnFundamentalMessage(std::string_view line)
{
    const std::string_view symbol = RecordSymbol(line);
    if (symbol.empty()) {
        SkipBadLine();
        return;
    }
    sFundamentalRec& f = m_workFundamentals;
    f = sFundamentalRec();
    if (const CL1SymbolRec* record = m_store.FindRecord(CL1DataStore::BaseSymbol(symbol)))
        f = record->Fundamentals();
    if (!ParseFields(line, L1FundamentalTable(), f, m_names))
        ++m_shortLineCount;
    if (f.exchange.value != kQuoteNotFound) {
        f.exchange.value.assign(MarketName(f.exchangeId.value));
        f.exchange.state = kQuoteFlat;
    }
    m_store.StoreFundamentals(f);
}

void CL1DataSocket::OnUpdateMessage(std::string_view line)
{
    QuoteLine(line, false);
}

void CL1DataSocket::OnSummaryMessage(std::string_view line)
{
    QuoteLine(line, true);
}

void CL1DataSocket::QuoteLine(std::string_view line, bool summary)
{
    const std::string_view symbol = RecordSymbol(line);
    if (symbol.empty()) {
        SkipBadLine();
        return;
    }
    // A stored plain symbol is parsed straight into its record: the same
    // outcome as copying the quote out, parsing and storing it back, without
    // the two copies and the second lookup.
    CL1SymbolRec* record = nullptr;
    if (symbol.find("--") == std::string_view::npos && TrimCSpace(symbol).size() == symbol.size())
        record = m_store.FindRecord(symbol);
    sQuoteRec* q = record ? &record->QuoteForUpdate() : &m_workQuote;
    if (!record) {
        *q = sQuoteRec();
        m_store.GetQuote(symbol, *q);
    }

    // A summary never changes the tick history.
    const sQuoteText savedTick = summary ? q->tick : sQuoteText();
    unsigned named = 0;
    if (!ParseQuoteFields(line, *q, m_names, named))
        ++m_shortLineCount; // the fields it has count, the rest stay as they were
    if (summary) {
        q->tick = savedTick;
        for (const sQuoteField<sQuoteRec>& f : L1UpdateTable()) {
            QuoteStateByte* state = nullptr;
            switch (f.type) {
            case kFieldInt: state = &(q->*f.asInt).state; break;
            case kFieldCount: state = &(q->*f.asCount).state; break;
            case kFieldPrice:
            case kFieldPercent:
            case kFieldTradePrice: state = &(q->*f.asValue).state; break;
            default: break;
            }
            if (state && (*state == kQuoteDown || *state == kQuoteUp))
                *state = kQuoteFlat;
        }
        if (savedTick.state != kQuoteNeverSet)
            q->tickDirection.state = savedTick.state;
    } else if (q->tick.state != kQuoteNeverSet) {
        q->tickDirection.state = q->tick.state;
    }
    FinishQuote(*q, named);
    if (summary)
        q->messageContents.value = "SUMMARY";
    if (record)
        m_store.StoreOwnQuote(*record);
    else
        m_store.StoreQuote(*q);
}

void CL1DataSocket::RenameMarketCenter(sQuoteText& member) const
{
    // Only a number is a market centre id; a name kept from an earlier line
    // (the field was empty this time) stays as it is.
    size_t used = 0;
    const long id = Strtol(member.value, 10, &used);
    if (used == 0 && !member.value.empty())
        return;
    member.value.assign(MarketName(id));
    member.state = kQuoteFlat;
}

void CL1DataSocket::FinishQuote(sQuoteRec& q, unsigned named) const
{
    if (q.change.state != kQuoteNeverSet) {
        q.change.state = SignState(q.change.value);
        q.percentChange.state = q.change.state;
    }
    SetSignState(q.extendedTradingChange);
    SetSignState(q.percentOffAverageVolume);
    SetSignState(q.changeFromOpen);
    q.totalVolume.state = kQuoteFlat;
    // The parse named those the line set.
    for (size_t k = 0; k < std::size(kMarketCenterTexts); ++k)
        if (!(named & (1u << k)))
            RenameMarketCenter(q.*kMarketCenterTexts[k]);
}

void CL1DataSocket::OnSymbolNotFound(std::string_view line)
{
    const size_t comma = line.find(',');
    if (comma == 0 || comma == std::string_view::npos || comma + 1 >= line.size()) {
        SkipBadLine();
        return;
    }
    const std::string_view symbol = line.substr(comma + 1);
    sQuoteRec& q = m_workQuote;
    q = sQuoteRec();
    m_store.GetQuote(symbol, q);
    q.symbol.value.assign(symbol);
    q.symbol.state = kQuoteFlat;
    q.statusText.value.assign(kQuoteNotFound);
    q.statusText.state = kQuoteFlat;
    m_store.StoreQuote(q);
}

void CL1DataSocket::OnRegionalMessage(std::string_view line)
{
    const std::string_view symbol = RecordSymbol(line);
    if (symbol.empty()) {
        SkipBadLine();
        return;
    }
    // A line cut before its market centre names no regional record.
    const std::string_view marketField = LineField(line, 11);
    if (marketField.data() == nullptr) {
        SkipBadLine();
        return;
    }
    std::string key(symbol);
    key += "--";
    key += MarketName(Strtol(marketField, 10));
    sRegQuoteData& r = m_workRegional;
    r = sRegQuoteData();
    m_store.GetRegionalQuote(key, r);
    r.symbol.value.clear(); // becomes the parsed symbol and its market
    if (!ParseFields(line, L1RegionalTable(), r, m_names))
        ++m_shortLineCount;
    const std::string_view market = MarketName(r.marketCenter.value);
    r.symbol.value += "--";
    r.symbol.value += market;
    m_store.StoreRegional(r);
}

} // namespace halv
