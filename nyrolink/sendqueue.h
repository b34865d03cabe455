#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

class QTcpSocket;

namespace nyro {

// A client's outgoing lines. Update lines are droppable: when more than the
// cap waits for a client that does not read, the oldest update chunks go
// first, so memory stays bounded and a reader that catches up gets the latest
// prices. System, summary and fundamental lines are never dropped; a client
// whose undroppable backlog alone passes four times the cap is given up.
class SendBudget;

class SendQueue {
public:
    explicit SendQueue(size_t capBytes) : cap_(capBytes) {}
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Counts this queue into a total shared with other clients' queues.
    void setBudget(std::shared_ptr<SendBudget> budget);
    // Drops the oldest update chunks (never the one being filled) until at
    // most target bytes wait or none is left to drop.
    void dropOldestTo(size_t target);

    void push(std::string_view text, bool droppable);
    // Hands queued chunks to the socket while its own buffer is small.
    void flush(QTcpSocket* socket);

    size_t queuedBytes() const { return queued_; }
    uint64_t droppedLines() const { return dropped_; }
    bool overHardLimit() const { return queued_ > cap_ * 4; }
    bool canTakeMore(const QTcpSocket* socket) const;

    static constexpr int64_t kSocketHighWater = 256 << 10;

private:
    struct Chunk {
        QByteArray text;
        bool droppable;
    };
    QByteArray freshChunk(size_t firstText);
    void collectSpares();

    size_t cap_;
    size_t queued_ = 0;
    uint64_t dropped_ = 0;
    std::deque<Chunk> chunks_;
    // Full chunks handed to the socket, which shares rather than copies them;
    // once it has sent one, its memory (warm, already mapped) is a spare.
    std::deque<QByteArray> lent_;
    std::vector<QByteArray> spare_;
    std::shared_ptr<SendBudget> budget_;
};

} // namespace nyro
