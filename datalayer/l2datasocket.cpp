/*
 * Runs the level-2 link on the local host: it connects, introduces the client, cuts the received
 * bytes into lines and passes what they say to the store. Create must come before StartConnect,
 * and ConnectAndWait does both and then waits. A TCP connection alone does not count as connected;
 * that takes a market open or closed line, which also makes the store ask for its books again.
 * Depth quotes go through ParseMarketMakerQuote into the store, which can lead to a request for
 * the maker's name. Handlers may replace the socket while lines are being read, so the read loop
 * keeps checking that it still has the same one.
 */
#include "l2datasocket.h"

#include "datalayer/datalayerlog.h"
#include "platform/leadingnumber.h"
#include "datalayer/l2datastore.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/feedvalue.h"
#include "feedwire/suiteconstants.h"
#include "platform/oledatetime.h"
#include "platform/socketerrors.h"
#include "platform/straightread.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <cstdint>

namespace halv {

namespace {

constexpr int kSocketBufferBytes = 1048576;

// substr throws when the position is past the end, so a short line or date gives empty text here
// instead.
std::string_view Sub(std::string_view text, size_t pos, size_t count = std::string_view::npos)
{
    return pos >= text.size() ? std::string_view() : text.substr(pos, count);
}

} // namespace

CL2DataSocket::CL2DataSocket(CL2DataStore& store) : m_store(store)
{
    // A quiet feed is asked, never dropped: a name request for a maker met
    // is answered by an "M" line. Before any maker, nothing is asked.
    m_sendGuard.AskWhenQuiet(
        [this] { return m_maker.empty() ? std::string() : kMakerNameRequest + m_maker + "\n"; },
        [this](int seconds) { m_store.LinkState().SetQuiet(seconds); });
}

CL2DataSocket::~CL2DataSocket()
{
    // The order matters: with the send guard detached and the signal context gone, deleting the
    // socket can no longer call back into this half-destroyed object.
    m_sendGuard.Attach(nullptr);
    m_guard.reset();
    delete m_socket;
}

bool CL2DataSocket::Create()
{
    m_guard.reset(); // drops the old socket's signals
    m_sendGuard.Attach(nullptr);
    m_closeError = 0;
    if (m_socket) {
        // abort drops the link at once, but the object is deleted later because Create may be
        // running inside one of its own signals.
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_connected = false;
    if (m_lines)
        m_lines->Reset();
    else
        m_lines = std::make_unique<LineCutter>(kMaxUnfinished + 1, LineCutter::EmptyLines::Keep);
    m_socket = new QTcpSocket();
    PrepareStraightRead(*m_socket);
    // This object is the context of the connections below. Destroying it disconnects the lambdas,
    // so a socket given up cannot reach this object any more.
    m_guard = std::make_unique<QObject>();
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
    QObject::connect(m_socket, &QTcpSocket::connected, m_guard.get(), [this] { OnConnect(0); });
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_guard.get(), [this] { OnReceive(); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_guard.get(), [this] { OnClose(m_closeError); });
    m_sendGuard.Attach(m_socket);
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_guard.get(), [this](QAbstractSocket::SocketError e) {
        // A connect that fails never reaches connected(): report it as the
        // connect's outcome. Errors of an open link end in disconnected().
        if (m_socket->state() != QAbstractSocket::ConnectedState && !m_connected)
            OnConnect(socketErrorFromQt(e));
    });
    return true;
}

void CL2DataSocket::StartConnect(unsigned short port)
{
    if (m_socket)
        m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

// False means that there is no socket or that its connection attempt or link has ended, so more
// waiting is useless. True means either connected or out of time, so the caller has to look at
// m_connected to tell which.
bool CL2DataSocket::WaitEvents(int ms)
{
    if (!m_socket)
        return false;
    const QDeadlineTimer deadline(ms);
    while (!m_connected) {
        const auto state = m_socket->state();
        if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ConnectingState &&
            state != QAbstractSocket::HostLookupState)
            return false;
        const int left = static_cast<int>(deadline.remainingTime());
        if (left <= 0)
            break;
        // With TCP up, the wait is for the first status line. The blocking calls let the socket
        // emit its signals, and so OnReceive can set m_connected from inside this loop.
        if (state == QAbstractSocket::ConnectedState)
            m_socket->waitForReadyRead(left);
        else
            m_socket->waitForConnected(left);
    }
    return true;
}

// Waits at most about tries times tryMs: 5 tries of 200 ms come to one second. It makes a single
// connection attempt, and the tries only divide the waiting. A refused connection ends it early.
bool CL2DataSocket::ConnectAndWait(unsigned short port, int tries, int tryMs)
{
    if (!Create())
        return false;
    StartConnect(port);
    for (int i = 0; i < tries && !m_connected; ++i)
        if (!WaitEvents(tryMs))
            break;
    return m_connected;
}

// Gives -1 when the link is not up, and nothing is queued for later. The text must bring its own
// line end.
int CL2DataSocket::Send(std::string_view text)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    return static_cast<int>(m_sendGuard.Write(text.data(), static_cast<qint64>(text.size())));
}

void CL2DataSocket::OnLinkLost(int error)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Set before abort, which emits disconnected during the call, and that handler passes this
    // value to OnClose.
    m_closeError = error;
    m_socket->abort(); // disconnected: OnClose
}

void CL2DataSocket::SetClientName(const std::string& name)
{
    // The name is stored even when the send fails for lack of a link, and OnConnect sends it once
    // there is one.
    m_clientName = name;
    Send("S,SET CLIENT NAME," + m_clientName + "\n");
}

// A failure needs no work here, since WaitEvents sees from the socket state that the attempt is
// over. On success the client introduces itself, but m_connected stays false until the feed
// reports the market state.
void CL2DataSocket::OnConnect(int error)
{
    if (error != 0)
        return;
    Send("S,SET CLIENT NAME," + m_clientName + "\n");
    Send("S,SET PROTOCOL,5.2\n");
}

void CL2DataSocket::OnClose(int error)
{
    qCInfo(lcL2, "level-2 link closed (error %d)", error);
    // Cleared so that the first status line of the next link runs SetConnected in full again.
    m_connected = false;
    // Closed under its users, or by the last of them: the next one starts afresh.
    if (m_store.GetUseCount() > 0)
        m_store.LinkState().SetDown();
    else
        m_store.LinkState().SetConnecting();
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close();
}

// Each round reads straight into the free space of the line buffer and dispatches the lines that
// are complete. An unfinished line stays in the buffer for the next read.
void CL2DataSocket::OnReceive()
{
    const StraightReadTurn::Wake wake = m_turn.Enter();
    if (!wake)
        return; // a handler's event loop: the read under way goes on
    // Compared with m_socket after each line: if a handler calls Create, the loop must stop
    // reading the old socket and must not hand its remaining lines to the new link.
    QTcpSocket* const socket = m_socket;
    while (socket && m_socket == socket && !m_sendGuard.Failed()) {
        const int room = m_lines->Room();
        const qint64 n = ReadStraight(*socket, m_lines->ReceiveAt(), room);
        if (n <= 0)
            break;
        // Cut reports an overlong line only through this counter, so the value from before the
        // call is needed to notice one.
        const std::uint64_t overlong = m_lines->OverlongLines();
        const bool whole = m_lines->Cut(static_cast<int>(n), [this, socket](const char* line, size_t length) {
            DispatchLine(std::string_view(line, length));
            return m_socket == socket; // a new socket starts with no old lines
        });
        if (!whole)
            break;
        if (m_lines->OverlongLines() != overlong) {
            m_sendGuard.LineTooLong(kMaxUnfinished - 1);
            break;
        }
        if (StraightReadDrained(*socket, n, room) || m_turn.Spent())
            break; // drained, or the rest in the next turn
    }
}

void CL2DataSocket::SetConnected()
{
    // Status lines also come while the link is up. Only the first one on a link may go on, or each
    // would make the store ask for all its books again.
    if (m_connected)
        return;
    m_connected = true;
    m_store.LinkState().SetLive();
    // Books kept over a lost link would freeze: ask for them again.
    m_store.RewatchAll();
}

void CL2DataSocket::DispatchLine(std::string_view line)
{
    if (line.empty())
        return;
    const char kind = line[0];
    // These kinds carry data from position 2, after the letter and a separator, and their handlers
    // cut the line there unchecked. The kinds 'C' and 'O' need only their letter.
    if ((kind == '2' || kind == 'Z' || kind == 'M' || kind == 'T' || kind == 'n') && line.size() < 3)
        return;
    switch (kind) {
    case '2':
    case 'Z':
        OnMarketMakerQuote(line);
        break;
    case 'C':
        SetConnected();
        m_store.SetMarketOpen(false);
        break;
    case 'O':
        SetConnected();
        m_store.SetMarketOpen(true);
        break;
    case 'M':
        OnMarketMakerName(line);
        break;
    case 'T':
        OnServerTime(line);
        break;
    case 'n':
        OnSymbolNotFound(line);
        break;
    default:
        break;
    }
}

// Packs a time into one integer that sorts by time of day: "09:30:15.123456" becomes 93015123456.
// Text of another length gives 0, which is also what midnight gives.
int64_t CL2DataSocket::ParseTime(std::string_view field)
{
    if (field.size() != 15)
        return 0;
    // "HH:MM:SS.ffffff" -> HHMMSSffffff
    const char digits[12] = {field[0], field[1], field[3], field[4], field[6], field[7],
                             field[9], field[10], field[11], field[12], field[13], field[14]};
    size_t i = 0;
    while (i < sizeof digits && IsCSpace(digits[i]))
        ++i;
    bool negative = false;
    if (i < sizeof digits && (digits[i] == '+' || digits[i] == '-'))
        negative = digits[i++] == '-';
    int64_t value = 0;
    // Stops at the first character that is not a digit and keeps what came before, so
    // "09:3x:15.123456" gives 93.
    for (; i < sizeof digits && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10 + (digits[i] - '0');
    return negative ? -value : value;
}

// Reads year, month and day at the fixed places of "YYYY-MM-DD" without looking at the separators.
// The result is a whole day number, or 0 for an empty field, a day that does not exist or a year
// that IsFeedYear turns down.
int CL2DataSocket::ParseDate(std::string_view field)
{
    if (field.empty())
        return 0;
    const int year = Atoi(Sub(field, 0, 4));
    const int month = Atoi(Sub(field, 5, 2));
    const int day = Atoi(Sub(field, 8, 2));
    const OleDateTime date(year, month, day, 0, 0, 0);
    return date.IsValid() && IsFeedYear(year) ? static_cast<int>(date.GetDayNumber()) : 0;
}

// The fields after the kind are symbol, maker id, bid, ask, bid size, ask size, bid time, date,
// condition, ask time and the two quoted flags. Only an empty symbol makes it return false. A bad
// price, size or date sets its bit in refused instead, so that the rest of the line can still be
// used.
bool CL2DataSocket::ParseMarketMakerQuote(std::string_view line, std::string& symbol, CL2MMIDRec& entry,
                                          unsigned* refused)
{
    unsigned kept = 0;
    if (refused)
        *refused = 0;
    std::string text(line);
    text += ',';
    size_t pos = 2;
    // Gives the next field and moves past its comma. Each call consumes one, so the calls below
    // must stay in wire order. An empty field keeps its place, and past the end the result is
    // empty, so a line cut short reads as zeros without any refusal. The views point into text,
    // which must not change while they are used.
    auto next = [&]() -> std::string_view {
        if (pos >= text.size())
            return {};
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string_view field(text.data() + pos, comma - pos);
        pos = comma + 1;
        return field;
    };
    symbol = std::string(next());
    if (symbol.empty())
        return false;
    entry = CL2MMIDRec();
    entry.SetMMID(next());
    // An empty value reads as 0; any other must be wholly a number, or it is
    // refused alone.
    auto price = [&](std::string_view field, unsigned bit) {
        double value = 0.0;
        if (!TrimCSpace(field).empty() && !ReadsAsFeedPrice(field, &value))
            kept |= bit;
        return value;
    };
    auto size = [&](std::string_view field, unsigned bit) {
        int64_t value = 0;
        if (!TrimCSpace(field).empty() && !ReadsAsFeedCount(field, kMaxFeedCount, &value))
            kept |= bit;
        return value;
    };
    entry.bid = price(next(), kL2KeepBid);
    entry.ask = price(next(), kL2KeepAsk);
    entry.bidSize = size(next(), kL2KeepBidSize);
    entry.askSize = size(next(), kL2KeepAskSize);
    entry.bidTime = ParseTime(next());
    const std::string_view date = next();
    entry.date = ParseDate(date);
    // ParseDate gives 0 for both missing and bad dates. Only a date that was sent and could not be
    // used is refused.
    if (!date.empty() && entry.date == 0)
        kept |= kL2KeepDate;
    // The condition comes as a hexadecimal character code: "52" is 82, the letter R.
    entry.SetCondition(static_cast<char>(Strtol(next(), 16)));
    entry.askTime = ParseTime(next());
    // Only an exact "F" clears the flag, so a side whose field is missing counts as quoted.
    entry.bidQuoted = next() == "F" ? 0 : 1;
    entry.askQuoted = next() == "F" ? 0 : 1;
    entry.SetMark(" ");
    if (refused)
        *refused = kept;
    return true;
}

void CL2DataSocket::OnMarketMakerQuote(std::string_view line)
{
    std::string symbol;
    CL2MMIDRec entry;
    unsigned refused = 0;
    if (!ParseMarketMakerQuote(line, symbol, entry, &refused))
        return;
    // The first and then one in 4,096: a feed of nothing else cannot flood
    // the log.
    if (refused && m_refused++ % 4096 == 0)
        qCWarning(lcL2, "refused a depth value no market gives (text not wholly a number, NaN, infinity, a price "
                        "past 1e9, a size below zero or past 2^63-1, a day of zeros) for %s; the maker keeps its "
                        "last good one (%llu refused so far)",
                  symbol.c_str(), static_cast<unsigned long long>(m_refused));
    // The maker id becomes part of request lines, so one that fails this check is neither
    // remembered for the quiet link request nor asked about. Its quote is stored all the same.
    const bool named = IsSafeFeedSymbol(entry.MMID());
    if (named && m_maker != entry.MMID())
        m_maker = entry.MMID();
    // UpdateEntry stands first in the condition because it has to run for each quote, also when no
    // name may be requested.
    if (m_store.UpdateEntry(symbol, entry, refused) && named)
        Send(std::string(1, kMakerNameRequest).append(entry.MMID()).append("\n"));
}

// The first comma ends the maker id and later ones belong to the name: "M,ABCD,Smith, Inc" gives
// the name "Smith, Inc". A line without an id is ignored, and an empty name is stored as one
// space.
void CL2DataSocket::OnMarketMakerName(std::string_view line)
{
    const std::string_view rest = line.substr(2);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos || comma == 0)
        return;
    std::string_view name = rest.substr(comma + 1);
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
        name.remove_suffix(1);
    m_store.SetMarketMakerName(rest.substr(0, comma), name.empty() ? std::string_view(" ") : name);
}

void CL2DataSocket::OnServerTime(std::string_view line)
{
    // The time of day starts at position 11, as in "T,YYYYMMDD HH:MM:SS". Its 8 characters and the
    // 7 added here make the 15 that ParseTime wants, and any other length sets the server time to
    // 0.
    std::string text(Sub(line, 11));
    text += ".000000";
    m_store.SetServerTime(text.size() == 15 ? ParseTime(text) : 0);
}

// The symbol must be closed by a comma, or the line is ignored. Symbols the store does not hold
// are passed over as well, so a late answer does not create a record.
void CL2DataSocket::OnSymbolNotFound(std::string_view line)
{
    const std::string_view rest = line.substr(2);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return;
    const std::string_view symbol = rest.substr(0, comma);
    CL2SymbolRec* record = nullptr;
    if (!m_store.LookupSymbol(symbol, record))
        return;
    // An ordinary entry stands in for the missing book, so it reaches the store by the same path
    // as a real maker's quote. It brings its own name, and no name request is sent for it.
    CL2MMIDRec entry;
    entry.SetMMID("N/A");
    entry.SetName("NO DEPTH AVAILABLE");
    m_store.UpdateEntry(symbol, entry);
}

} // namespace halv
