#include "nyrolink/lineconnection.h"
#include "nyrolink/nyrolinklog.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTcpSocket>
#include <utility>

namespace nyro {

namespace {
LineConnection::LineLog& lineLog()
{
    static LineConnection::LineLog log;
    return log;
}
uint64_t g_lastSerial = 0;
} // namespace

void LineConnection::setLineLog(LineLog log)
{
    lineLog() = std::move(log);
}

LineConnection::LineConnection(QTcpSocket* socket, size_t maxQueue, size_t maxLine, QObject* parent)
    : QObject(parent), socket_(socket), splitter_(maxLine), queue_(maxQueue), serial_(++g_lastSerial),
      localPort_(socket->localPort())
{
    socket_->setParent(this);
    // Each write is whole lines, often the tail of a reply: send it now rather
    // than wait for the peer's acknowledgement of the last one.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &LineConnection::readPending);
    connect(socket_, &QTcpSocket::disconnected, this, &LineConnection::handleClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            handleClosed();
    });
    writable_ = new QSocketNotifier(socket_->socketDescriptor(), QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &LineConnection::flush);
    // The log shows a link that never sends a line, and where each one ends.
    if (const LineLog& log = lineLog())
        log(localPort_, serial_, kOpenedMark);
}

LineConnection::~LineConnection()
{
    onClosed = nullptr;
    writeHere();
    delete writable_; // before the socket closes its descriptor
    socket_->disconnect(this);
}

namespace {
constexpr std::string_view kOverlongMark("\0", 1);

int64_t monotonicMs()
{
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

// Rounds of kRoundMs shared by every client of the thread: past kClientsMs
// of one, a client's lines wait for the next round, so many clients' bursts
// at once still leave the clock's timers (the time lines, the streaming)
// their turn, and the clients theirs in the order they came to wait.
int64_t& roundStartMs()
{
    thread_local int64_t start = -1;
    return start;
}

// Where a turn that begins now ends: kTurnMs on, never past the clients'
// share of the round.
int64_t turnEnd(int64_t now)
{
    int64_t& start = roundStartMs();
    if (start < 0 || now - start >= LineConnection::kRoundMs)
        start = now;
    return std::min(now + LineConnection::kTurnMs, start + LineConnection::kClientsMs);
}

// How long held lines wait for their next turn: until the next round when
// this one's share is spent.
int nextTurnInMs(int64_t now)
{
    const int64_t start = roundStartMs();
    if (start < 0 || now - start < LineConnection::kClientsMs)
        return 1;
    return int(std::max<int64_t>(1, start + LineConnection::kRoundMs - now));
}
} // namespace

void LineConnection::readPending()
{
    if (heldAt_ < held_.size() || turnTimed_)
        return; // the held lines first: their turn reads on
    turnEndsMs_ = turnEnd(monotonicMs());
    char buf[65536];
    // Nothing more is read once lines are held: what waits stays with the socket.
    while (!closed_ && held_.empty() && socket_->bytesAvailable() > 0) {
        const qint64 n = socket_->read(buf, sizeof buf);
        if (n <= 0)
            break;
        bytesIn_ += uint64_t(n);
        splitter_.feed(std::string_view(buf, size_t(n)),
                       [this](std::string_view line) {
                           if (const LineLog& log = lineLog())
                               log(localPort_, serial_, line);
                           take(line);
                       },
                       [this] { take(kOverlongMark); });
    }
    endTurn();
}

void LineConnection::take(std::string_view line)
{
    if (closed_ || closing_)
        return;
    if (held_.empty() && monotonicMs() < turnEndsMs_) {
        if (line == kOverlongMark) {
            if (onOverlong)
                onOverlong();
        } else if (onLine) {
            onLine(line);
        }
        return;
    }
    held_.append(line);
    held_ += '\n';
}

void LineConnection::takeHeld()
{
    turnTimed_ = false;
    turnEndsMs_ = turnEnd(monotonicMs());
    while (!closed_ && !closing_ && heldAt_ < held_.size() && monotonicMs() < turnEndsMs_) {
        const size_t end = held_.find('\n', heldAt_);
        // A copy: held_ may change while the line is handled.
        const std::string line = held_.substr(heldAt_, end - heldAt_);
        heldAt_ = end + 1;
        if (line == kOverlongMark) {
            if (onOverlong)
                onOverlong();
        } else if (onLine) {
            onLine(line);
        }
    }
    if (heldAt_ >= held_.size() || closed_ || closing_) {
        std::string().swap(held_);
        heldAt_ = 0;
    }
    if (held_.empty())
        readPending(); // what waited with the socket, and the turn's end
    else
        endTurn();
}

void LineConnection::endTurn()
{
    if (!closed_ && onBatchEnd)
        onBatchEnd();
    flush();
    if (!closed_ && !held_.empty() && !turnTimed_) {
        // On a timer, not a queued call: the clock's timers, due already, go first.
        turnTimed_ = true;
        QTimer::singleShot(nextTurnInMs(monotonicMs()), Qt::PreciseTimer, this, &LineConnection::takeHeld);
    }
}

void LineConnection::send(std::string_view text, bool droppable)
{
    if (closed_)
        return;
    queue_.push(text, droppable);
    sent(text.size());
}

void LineConnection::sendKept(std::string_view line)
{
    if (closed_)
        return;
    queue_.pushKept(line);
    sent(line.size());
}

void LineConnection::sent(size_t bytes)
{
    bytesOut_ += bytes;
    if (queue_.overHardLimit()) {
        qCInfo(lcNyrolink, "a client that stopped reading was disconnected (%zu bytes waiting)",
               size_t(queue_.queuedBytes()));
        abort();
    }
}

void LineConnection::writeThrough(std::shared_ptr<SocketWriter> writer)
{
    if (closed_ || closing_ || target_ || !writer)
        return;
    target_ = writer->attach(int(socket_->socketDescriptor()), queue_, [this](SocketWriter::Event e) {
        // On a writer thread; detaching waits for this to return, and events
        // still posted die with the connection.
        if (e == SocketWriter::Event::Failed)
            QMetaObject::invokeMethod(this, [this] { abort(); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, [this] { reportRoom(); }, Qt::QueuedConnection);
    });
    if (!target_)
        return;
    writer_ = std::move(writer);
    // What waited for this thread's notifier goes to the writer now.
    writable_->setEnabled(false);
    flush();
}

void LineConnection::writeHere()
{
    if (!target_)
        return;
    writer_->detach(target_);
    target_.reset();
    writer_.reset();
}

void LineConnection::flush()
{
    if (closed_)
        return;
    if (target_) {
        if (queue_.handOver())
            writer_->wake(target_);
        return;
    }
    const size_t before = queue_.queuedBytes();
    const bool wasFull = !queue_.canTakeMore();
    switch (queue_.writeTo(int(socket_->socketDescriptor()))) {
    case SendQueue::WriteResult::Drained:
        writable_->setEnabled(false);
        if (closing_)
            socket_->disconnectFromHost();
        break;
    case SendQueue::WriteResult::Blocked:
        writable_->setEnabled(true);
        break;
    case SendQueue::WriteResult::Failed:
        abort();
        return;
    }
    if (queue_.queuedBytes() < before && canTakeMore() && (onDrained || (wasFull && onRoom)))
        tellRoomLater();
}

void LineConnection::tellRoomLater()
{
    // From the event loop: the owner may be the one flushing.
    if (roomPosted_)
        return;
    roomPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            roomPosted_ = false;
            reportRoom();
        },
        Qt::QueuedConnection);
}

void LineConnection::reportRoom()
{
    if (closed_ || !canTakeMore())
        return;
    if (onDrained)
        onDrained();
    if (onRoom)
        onRoom();
}

bool LineConnection::canTakeMore() const
{
    if (closed_)
        return false;
    if (queue_.canTakeMore() || !target_)
        return queue_.canTakeMore();
    // Full: the writer tells us when it has made room, unless it made it
    // just now, before it could hear that we wait.
    SocketWriter::askForRoom(*target_);
    return queue_.canTakeMore();
}

void LineConnection::closeAfterFlush()
{
    closing_ = true;
    writeHere(); // the last lines and the close, in order, from here
    flush(); // disconnects once nothing waits
}

void LineConnection::abort()
{
    if (closed_)
        return;
    writable_->setEnabled(false); // off before the descriptor closes
    writeHere();
    socket_->abort();
    handleClosed();
}

void LineConnection::handleClosed()
{
    if (closed_)
        return;
    closed_ = true;
    writable_->setEnabled(false);
    writeHere();
    if (const LineLog& log = lineLog()) {
        // Lines the client sent before it went, left unread behind held ones,
        // are in the log all the same; nothing is done for a closed link.
        char buf[65536];
        while (socket_->bytesAvailable() > 0) {
            const qint64 n = socket_->read(buf, sizeof buf);
            if (n <= 0)
                break;
            splitter_.feed(std::string_view(buf, size_t(n)),
                           [&](std::string_view line) { log(localPort_, serial_, line); }, [] {});
        }
        log(localPort_, serial_, kClosedMark);
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto cb = std::exchange(onClosed, nullptr))
                cb();
        },
        Qt::QueuedConnection);
}

} // namespace nyro
