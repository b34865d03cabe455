#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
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
//
// One thread fills the queue (push, handOver, dropOldestTo, the budget); the
// writing may happen on another (writeHandedOver). The writer sees only what
// was handed over, so it never reads a line that is still being copied in.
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
    // being written) until at most target bytes wait or none is left to drop.
    void dropOldestTo(size_t target);

    void push(std::string_view text, bool droppable);
    // One whole line that goes in order with the updates but is never
    // dropped with them (a time line): dropping its chunk keeps it in place.
    void pushKept(std::string_view line);
    // Lets the writer see everything pushed so far; false when it saw it all.
    bool handOver();

    enum class WriteResult {
        Drained, // nothing waits any more
        Blocked, // the socket is full: write again once it is writable
        Failed,  // the peer is gone
    };
    // Writes what waits to a non-blocking stream socket; from the filling thread.
    WriteResult writeTo(int fd)
    {
        handOver();
        return writeHandedOver(fd);
    }
    // Writes what was handed over; from the writing thread. Drained once all
    // of that went, even if more has been pushed since.
    WriteResult writeHandedOver(int fd);

    size_t queuedBytes() const
    {
        return pushed_.load(std::memory_order_relaxed) - droppedBytes_.load(std::memory_order_relaxed) -
               sent_.load(std::memory_order_seq_cst);
    }
    uint64_t droppedLines() const { return dropped_; }
    bool overHardLimit() const { return queuedBytes() > cap_ * 4; }
    // Little enough waits that more updates are worth making for this client:
    // well below the cap, so they would not just push out older ones.
    bool canTakeMore() const { return queuedBytes() < std::min(kRoomBelow, cap_ / 2); }

    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kRoomBelow = 4 * kChunk;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t size = 0;      // filled; only the filling thread touches the last chunk's
        size_t published = 0; // handed over to the writer; under mutex_
        size_t capacity = 0;
        size_t lines = 0; // of a droppable chunk, counted as they come
        bool droppable = false;
        bool survivor = false; // holds only the kept lines of dropped chunks
        std::vector<std::pair<uint32_t, uint32_t>> kept; // (at, length) of its lines never dropped
    };
    // Moves the kept lines of a chunk about to be dropped into a survivor
    // chunk just before it (place: its place in the list); returns their bytes.
    size_t keepLines(std::list<Chunk>::iterator it, size_t& place);
    void startChunk(size_t firstText, bool droppable);
    void release(Chunk&& c);
    void add(std::atomic<size_t>& counter, size_t bytes)
    {
        counter.store(counter.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    }

    size_t cap_;
    // What waits is pushed - dropped - sent. The filling thread alone
    // changes the first two, the writer the third: on cache lines of their
    // own, so neither thread's stores take the line from the other.
    alignas(64) std::atomic<size_t> pushed_{0};
    std::atomic<size_t> droppedBytes_{0};
    uint64_t dropped_ = 0;
    Chunk* filling_ = nullptr; // the last chunk, which push fills without the lock
    alignas(64) std::atomic<size_t> sent_{0};

    // Shared by the two threads. A list, so dropping from the middle moves
    // no other chunk.
    alignas(64) std::mutex mutex_;
    std::list<Chunk> chunks_;
    size_t frontSent_ = 0; // bytes of the front chunk already written
    size_t writing_ = 0;   // front chunks being written now: not to be dropped
    // Written chunks kept for reuse: warm memory instead of new pages.
    std::vector<Chunk> spare_;
    std::shared_ptr<SendBudget> budget_;
};

} // namespace nyro
