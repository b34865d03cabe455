#include "controls/history/feedrequestthread.h"

#include "controls/history/historyprotocol.h"
#include "controls/history/nyfhistorysocket.h"
#include "controls/history/nyflevel1socket.h"
#include "controls/history/tradeupdatefields.h"

#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"

#include <utility>

namespace halv {

CFeedRequestThread::CFeedRequestThread(const char* clientNameLine, LogCategory log, QObject* parent)
    : MessageThread(parent), m_log(log), m_clientNameLine(clientNameLine)
{
}

CFeedRequestThread::~CFeedRequestThread() = default;

void CFeedRequestThread::EndThread()
{
    if (isRunning()) {
        postThreadMessage(WM_QUIT);
        wait();
    }
}

void CFeedRequestThread::Stop(int stepMs)
{
    // The quit message is posted again after each step that runs out, so the call returns only
    // when the thread has ended.
    while (isRunning()) {
        postThreadMessage(WM_QUIT);
        if (!wait(stepMs))
            qCWarning(m_log) << "request thread still running; asked again";
    }
}

void CFeedRequestThread::SetPorts(unsigned short level1, unsigned short lookup)
{
    m_level1Port = level1;
    m_lookupPort = lookup;
}

void CFeedRequestThread::SetSender(Sender sender)
{
    std::lock_guard guard(m_writeLock);
    m_sender = std::move(sender);
    // With a sender both links count as ready at once, so writes need not wait for a connect. An
    // empty sender makes both unready.
    m_historyReady = m_level1Ready = bool(m_sender);
}

bool CFeedRequestThread::initInstance()
{
    if (m_sender)
        return true;
    m_level1Socket = std::make_unique<history::CNYFLevel1Socket>(this);
    // A port of 0 means none was set, and the registry's port is read instead.
    if (m_level1Socket->Create())
        m_level1Socket->Connect(kFeedHost, m_level1Port ? m_level1Port : FeedPorts::read(FeedPort::Level1));
    m_historySocket = std::make_unique<history::CNYFHistorySocket>(this);
    if (m_historySocket->Create())
        m_historySocket->Connect(kFeedHost, m_lookupPort ? m_lookupPort : FeedPorts::read(FeedPort::Lookup));
    return true;
}

int CFeedRequestThread::exitInstance(int exitCode)
{
    // Set before the sockets close: OnLinkClosed and OnLinkQuiet return early from here on.
    m_stopping = true;
    for (CNYFStreamSocket* socket : {SocketOf(Link::Level1), SocketOf(Link::History)}) {
        if (socket) {
            socket->ShutDown(2);
            socket->Close();
        }
    }
    // The sockets were made on this thread in initInstance and are destroyed on it as well.
    m_level1Socket.reset();
    m_historySocket.reset();
    return MessageThread::exitInstance(exitCode);
}

bool CFeedRequestThread::threadMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == kLevel1ConnectedMessage) {
        OnLevel1Connected(wParam, lParam);
        return true;
    }
    if (msg == kFlushWritesMessage) {
        FlushWrites();
        return true;
    }
    return false;
}

CNYFStreamSocket* CFeedRequestThread::SocketOf(Link link) const
{
    return link == Link::History ? static_cast<CNYFStreamSocket*>(m_historySocket.get())
                                 : static_cast<CNYFStreamSocket*>(m_level1Socket.get());
}

bool CFeedRequestThread::LinksConnected() const
{
    return m_historySocket && m_historySocket->IsConnected() && m_level1Socket && m_level1Socket->IsConnected();
}

void CFeedRequestThread::OnHistoryConnected(int error)
{
    if (error != 0) {
        qCWarning(m_log) << "history link did not connect, error" << error;
        ReportDown(Link::History, error);
        return;
    }
    {
        // The lock ends before FlushWrites, which takes the same mutex; holding it across the call
        // would deadlock.
        std::lock_guard guard(m_writeLock);
        m_historyReady = true;
    }
    FlushWrites();
    LinkUp(Link::History);
}

void CFeedRequestThread::OnLevel1Connected(WParam error, LParam)
{
    if (!m_level1Socket)
        return;
    if (error != 0) {
        qCWarning(m_log) << "level-1 link did not connect, error" << error;
        ReportDown(Link::Level1, int(error));
    }
    // Before any queued watch: the protocol and the fields the watches get.
    std::string hello = m_clientNameLine;
    hello += kSetProtocolLine;
    hello += TradeUpdateSelectionLine();
    // Goes straight to the socket, past the queue. m_level1Ready is still false, so no queued
    // watch can get out ahead of it.
    m_level1Socket->Send(hello.data(), int(hello.size()));
    {
        std::lock_guard guard(m_writeLock);
        // Asks the socket instead of assuming success, because this point is also reached after a
        // connect error.
        m_level1Ready = m_level1Socket->IsConnected();
    }
    FlushWrites();
    if (error == 0)
        LinkUp(Link::Level1);
}

void CFeedRequestThread::OnLinkClosed(Link link, int error)
{
    if (m_stopping)
        return;
    // The feed client is local and supervised by the bar; the link is not
    // made again, and its unsent writes wait for nothing.
    qCWarning(m_log) << (link == Link::History ? "history" : "level-1") << "link closed, error" << error;
    {
        // With the flag off, FlushWrites leaves this link's writes in the queue, where
        // PendingWrites still lists them.
        std::lock_guard guard(m_writeLock);
        (link == Link::History ? m_historyReady : m_level1Ready) = false;
    }
    ReportDown(link, error);
}

void CFeedRequestThread::OnLinkQuiet(Link link, int seconds)
{
    if (m_stopping)
        return;
    LinkQuiet(link, seconds);
}

void CFeedRequestThread::ReportDown(Link link, int error)
{
    m_linksDown.store(true);
    if (link == Link::Level1) {
        {
            std::lock_guard guard(m_writeLock);
            m_level1Lost = true;
        }
        // The history writes that waited for it go on.
        FlushWrites();
    }
    LinkDown(link, error);
}

void CFeedRequestThread::QueueWrite(Link link, std::string text)
{
    {
        // The number is drawn under the lock from one counter for both queues, which lets
        // FlushWrites compare the age of writes on different links.
        std::lock_guard guard(m_writeLock);
        (link == Link::History ? m_historyWrites : m_level1Writes).push_back({m_writesQueued++, std::move(text)});
    }
    // On the thread itself, or with no thread running, the flush happens at once. Other callers
    // post a message, so the sockets are used on their own thread.
    if (QThread::currentThread() == this || !isRunning())
        FlushWrites();
    else
        postThreadMessage(kFlushWritesMessage);
}

bool CFeedRequestThread::Watchable(std::string_view symbol) const
{
    if (symbol.empty())
        return false;
    if (!IsSafeFeedSymbol(symbol)) {
        qCWarning(m_log) << "watch refused for an unsafe symbol";
        return false;
    }
    return true;
}

std::string_view CFeedRequestThread::Level1Symbol(std::string_view line)
{
    if (line.size() <= 2)
        return {};
    // The search starts after the one-letter kind and its comma: in "Q,XYZ,1.5" the next comma is
    // at 5, so 3 characters from position 2 give XYZ. A line without a second comma gives an empty
    // symbol.
    const size_t comma = line.find(',', 2);
    return comma == std::string_view::npos ? std::string_view() : line.substr(2, comma - 2);
}

void CFeedRequestThread::UnwatchUnwanted(char kind, std::string_view symbol)
{
    // The symbol becomes part of a command line, so one that IsSafeFeedSymbol refuses gets no
    // unwatch.
    if (kind == 'S' || kind == 'T' || kind == 'N' || !IsSafeFeedSymbol(symbol))
        return;
    std::string unwatch = "r";
    unwatch += symbol;
    unwatch += "\r\n";
    QueueWrite(Link::Level1, std::move(unwatch));
}

void CFeedRequestThread::FlushWrites()
{
    // One write at a time leaves the queue under the lock and goes out
    // without it: a sender may queue more meanwhile. Level 1 first: a
    // history write waits for the level-1 writes queued before it (a watch
    // asked before its history), unless that link is lost.
    for (Link link : {Link::Level1, Link::History}) {
        CNYFStreamSocket* socket = SocketOf(link);
        for (;;) {
            std::string text;
            {
                std::lock_guard guard(m_writeLock);
                auto& writes = link == Link::History ? m_historyWrites : m_level1Writes;
                const bool ready = link == Link::History ? m_historyReady : m_level1Ready;
                // Without a sender, the socket must also still be connected; otherwise the write
                // stays queued instead of being taken out and lost.
                if (!ready || writes.empty() || (!m_sender && !(socket && socket->IsConnected())))
                    break;
                // Only the oldest waiting level-1 write matters, as its queue is in order. If that
                // is number 4, history write 3 goes out and history write 5 waits.
                if (link == Link::History && !m_level1Lost && !m_level1Writes.empty()
                    && m_level1Writes.front().order < writes.front().order)
                    break;
                text = std::move(writes.front().text);
                writes.pop_front();
            }
            if (m_sender) // set before start, never changed while running
                m_sender(link, text);
            else if (socket->Send(text.data(), int(text.size())) != int(text.size()))
                qCWarning(m_log) << "short write on a feed link:" << socket->GetLastError();
        }
    }
}

std::vector<std::string> CFeedRequestThread::PendingWrites(Link link) const
{
    // The texts are copied under the lock, so the caller gets a snapshot that later writes do not
    // change.
    std::lock_guard guard(m_writeLock);
    std::vector<std::string> out;
    for (const QueuedWrite& write : link == Link::History ? m_historyWrites : m_level1Writes)
        out.push_back(write.text);
    return out;
}

} // namespace halv
