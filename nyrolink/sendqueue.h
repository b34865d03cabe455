#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace nyro {

// A client's outgoing lines. Update lines are droppable: when more than the
// cap waits for a client that does not read, the oldest update chunks go
// first, so memory stays bounded and a reader that catches up gets the latest
// prices. System, summary and fundamental lines are never dropped; a client
// whose undroppable backlog alone passes four times the cap is given up.
//
// The queue writes its chunks straight to the socket's descriptor, so the
// lines are copied once, into the kernel, and nothing else buffers them.
class SendBudget;

class SendQueue {
public:
    explicit SendQueue(size_t capBytes) : cap_(capBytes) {}
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Counts this queue into a total shared with other clients' queues.
    void setBudget(std::shared_ptr<SendBudget> budget);
    // Drops the oldest update chunks (never the one being filled, nor one
    // partly written) until at most target bytes wait or none is left to drop.
    void dropOldestTo(size_t target);

    void push(std::string_view text, bool droppable);

    enum class WriteResult {
        Drained, // nothing waits any more
        Blocked, // the socket is full: write again once it is writable
        Failed,  // the peer is gone
    };
    // Writes what waits to a non-blocking stream socket.
    WriteResult writeTo(int fd);

    size_t queuedBytes() const { return queued_; }
    uint64_t droppedLines() const { return dropped_; }
    bool overHardLimit() const { return queued_ > cap_ * 4; }
    // Little enough waits that more updates are worth making for this client:
    // well below the cap, so they would not just push out older ones.
    bool canTakeMore() const { return queued_ < std::min(kRoomBelow, cap_ / 2); }

    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kRoomBelow = 4 * kChunk;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
        bool droppable = false;
    };
    void startChunk(size_t firstText, bool droppable);
    void release(Chunk&& c);
    void forget(size_t bytes);

    size_t cap_;
    size_t queued_ = 0;
    size_t frontSent_ = 0; // bytes of the front chunk already written
    uint64_t dropped_ = 0;
    std::deque<Chunk> chunks_;
    // Written chunks kept for reuse: warm memory instead of new pages.
    std::vector<Chunk> spare_;
    std::shared_ptr<SendBudget> budget_;
};

} // namespace nyro
