#pragma once

#include "nyrolink/linesplitter.h"
#include "nyrolink/sendqueue.h"
#include "nyrolink/socketwriter.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QSocketNotifier;
class QTcpSocket;

namespace nyro {

// One accepted client of any port: lines in, queued text out. The socket
// reads through Qt; its lines are handled in turns of kTurnMs at most, the
// rest held until the event loop has gone round, so one client's burst of
// requests never holds the others (or the clock's time lines). The queue
// writes to its descriptor itself, on this thread or, once handed to a
// SocketWriter, on one of its threads. A connection that closes takes its
// writing back first.
class LineConnection : public QObject {
    Q_OBJECT
public:
    LineConnection(QTcpSocket* socket, size_t maxQueue, size_t maxLine, QObject* parent = nullptr);
    ~LineConnection() override;

    // Sees every line any connection receives, before onLine (nyrolink --log),
    // and a mark when a connection opens and when it closes.
    using LineLog = std::function<void(quint16 port, uint64_t connection, std::string_view line)>;
    static void setLineLog(LineLog log);
    static constexpr std::string_view kOpenedMark = "+";
    static constexpr std::string_view kClosedMark = "-";
    static constexpr int kTurnMs = 20;
    // All clients of a thread together: kClientsMs of turns in each round of kRoundMs.
    static constexpr int kRoundMs = 50;
    static constexpr int kClientsMs = 35;

    std::function<void(std::string_view)> onLine;
    std::function<void()> onOverlong;
    std::function<void()> onBatchEnd; // after the lines of one receive or one turn
    // Once, when the peer is gone or we dropped it; from the event loop, as
    // the close may happen while the owner walks a list of its clients.
    std::function<void()> onClosed;
    // From the event loop, when the client has room: onDrained after any
    // write, onRoom only once a client that could take no more can again.
    std::function<void()> onDrained;
    std::function<void()> onRoom;

    // Lines that begin with prefix may be up to most bytes (see LineSplitter).
    void allowLongLines(std::string prefix, size_t most) { splitter_.allowLong(std::move(prefix), most); }
    size_t longLineBytes() const { return splitter_.longBytes(); }

    void send(std::string_view text, bool droppable = false);
    // A line among the updates that is never dropped with them: a time line.
    void sendKept(std::string_view line);
    // Has the writer's threads write this client's lines from now on.
    void writeThrough(std::shared_ptr<SocketWriter> writer);
    void flush();
    void closeAfterFlush();
    void abort(); // gives the client up at once (onClosed follows)
    bool canTakeMore() const;
    bool isOpen() const { return !closed_; }
    SendQueue& queue() { return queue_; }
    QTcpSocket* socket() const { return socket_; }
    uint64_t bytesIn() const { return bytesIn_; }
    uint64_t bytesOut() const { return bytesOut_; }

private:
    void readPending();
    void handleClosed();
    void tellRoomLater();
    void reportRoom();
    void writeHere(); // takes the writing back from the writer
    void sent(size_t bytes);
    void take(std::string_view line); // handles it now, or holds it when its turn is over
    void takeHeld();
    void endTurn();

    QTcpSocket* socket_;
    QSocketNotifier* writable_; // on only while the socket is full and we write
    std::shared_ptr<SocketWriter> writer_;
    std::shared_ptr<SocketWriter::Target> target_;
    LineSplitter splitter_;
    SendQueue queue_;
    bool closed_ = false;
    bool closing_ = false;
    bool roomPosted_ = false;
    // Lines received beyond a turn, each ended by LF; a lone NUL marks a
    // line that was too long.
    std::string held_;
    size_t heldAt_ = 0;
    bool turnTimed_ = false;
    int64_t turnEndsMs_ = 0;
    uint64_t bytesIn_ = 0, bytesOut_ = 0;
    uint64_t serial_;
    quint16 localPort_;
};

} // namespace nyro
