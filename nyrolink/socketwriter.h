#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace nyro {

class SendQueue;

// Threads that write clients' queued lines to their sockets, so the thread
// that makes the lines does not spend its time in the kernel's send path.
// Each attached connection belongs to one of them, which writes a duplicate
// of its descriptor: the socket stays open for the writer until detach,
// whatever the connection's owner does with its own descriptor meanwhile.
class SocketWriter {
public:
    enum class Event {
        Room,   // a queue its filler found full can take more again
        Failed, // the peer is gone
    };
    // Called on a writer thread, with the connection's write lock held:
    // hand the event to the owner's thread and return.
    using EventHandler = std::function<void(Event)>;
    struct Target;

    explicit SocketWriter(int threads);
    // Cores this process may run on: with one, writer threads would only
    // take turns with the thread that makes the lines.
    static int usableCores();
    ~SocketWriter();
    SocketWriter(const SocketWriter&) = delete;
    SocketWriter& operator=(const SocketWriter&) = delete;

    // Null when the descriptor cannot be taken over; the caller then writes itself.
    std::shared_ptr<Target> attach(int fd, SendQueue& queue, EventHandler onEvent);
    // Asks for what the queue handed over to be written.
    void wake(const std::shared_ptr<Target>& target);
    // The filling thread found the queue full: the next write that leaves
    // it room reports Room. Call, then look at the queue again: room made
    // meanwhile is either seen there or reported.
    static void askForRoom(Target& target);
    // Returns once no writer thread touches the target's queue or descriptor.
    void detach(const std::shared_ptr<Target>& target);

private:
    struct Thread;
    void run(Thread& t);
    static void write(Target& target);

    std::vector<std::unique_ptr<Thread>> threads_;
    std::atomic<uint64_t> nextId_{1};
};

} // namespace nyro
