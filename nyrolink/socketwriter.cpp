#include "nyrolink/socketwriter.h"

#include "nyrolink/sendqueue.h"
#include "nyrolink/nyrolinklog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace nyro {

struct SocketWriter::Target {
    std::mutex lock; // held while writing; detach waits for it
    bool attached = true;
    bool failed = false;
    int fd = -1; // the writer's own duplicate
    uint64_t id = 0;
    SendQueue* queue = nullptr;
    EventHandler onEvent;
    Thread* thread = nullptr;
    // Set after a write the socket could not take whole; its writable event
    // brings the writer back, so the filling thread need not.
    std::atomic<bool> blocked{false};
    std::atomic<bool> woken{false}; // in its thread's list of work already
    std::atomic<bool> wantRoom{false}; // the filler waits for room
};

struct SocketWriter::Thread {
    int epoll = -1;
    int wakeFd = -1;
    std::mutex lock; // guards targets, work, idle and stop
    std::unordered_map<uint64_t, std::shared_ptr<Target>> targets;
    std::vector<std::shared_ptr<Target>> work;
    bool idle = true; // waiting for the kernel: new work must signal
    bool stop = false;
    std::thread thread;
};

namespace {
constexpr uint64_t kWakeId = 0;

void signal(int fd)
{
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}
} // namespace

SocketWriter::SocketWriter(int threads)
{
    for (int i = 0; i < threads; ++i) {
        auto t = std::make_unique<Thread>();
        t->epoll = ::epoll_create1(EPOLL_CLOEXEC);
        t->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (t->epoll < 0 || t->wakeFd < 0) {
            qCWarning(lcNyrolink, "no writer thread: %s", std::strerror(errno));
            if (t->epoll >= 0)
                ::close(t->epoll);
            if (t->wakeFd >= 0)
                ::close(t->wakeFd);
            continue;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeId;
        ::epoll_ctl(t->epoll, EPOLL_CTL_ADD, t->wakeFd, &ev);
        Thread& ref = *t;
        t->thread = std::thread([this, &ref] { run(ref); });
        threads_.push_back(std::move(t));
    }
}

int SocketWriter::usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

SocketWriter::~SocketWriter()
{
    for (auto& t : threads_) {
        {
            std::lock_guard lock(t->lock);
            t->stop = true;
        }
        signal(t->wakeFd);
        t->thread.join();
        for (auto& [id, target] : t->targets) {
            std::lock_guard lock(target->lock);
            target->attached = false;
            ::close(target->fd);
        }
        ::close(t->wakeFd);
        ::close(t->epoll);
    }
}

std::shared_ptr<SocketWriter::Target> SocketWriter::attach(int fd, SendQueue& queue, EventHandler onEvent)
{
    if (threads_.empty())
        return nullptr;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        qCWarning(lcNyrolink, "a client is written by its owner: %s", std::strerror(errno));
        return nullptr;
    }
    ::fcntl(own, F_SETFL, ::fcntl(own, F_GETFL) | O_NONBLOCK);
    auto target = std::make_shared<Target>();
    target->fd = own;
    target->id = nextId_++;
    target->queue = &queue;
    target->onEvent = std::move(onEvent);
    Thread& t = *threads_[target->id % threads_.size()];
    target->thread = &t;
    {
        std::lock_guard lock(t.lock);
        t.targets.emplace(target->id, target);
    }
    // Edge-triggered: the socket wakes its writer when it has room again.
    epoll_event ev{};
    ev.events = EPOLLOUT | EPOLLET;
    ev.data.u64 = target->id;
    if (::epoll_ctl(t.epoll, EPOLL_CTL_ADD, own, &ev) != 0) {
        qCWarning(lcNyrolink, "a client is written by its owner: %s", std::strerror(errno));
        detach(target);
        return nullptr;
    }
    return target;
}

void SocketWriter::wake(const std::shared_ptr<Target>& target)
{
    if (target->blocked.load(std::memory_order_acquire) || target->woken.exchange(true, std::memory_order_acq_rel))
        return;
    Thread& t = *target->thread;
    bool sleeping = false;
    {
        std::lock_guard lock(t.lock);
        t.work.push_back(target);
        sleeping = std::exchange(t.idle, false);
    }
    // A busy writer looks at its list before it sleeps: one signal per nap,
    // not one per client.
    if (sleeping)
        signal(t.wakeFd);
}

void SocketWriter::askForRoom(Target& target)
{
    // Sequentially consistent with the queue's count of bytes sent: either
    // the filler sees the room or the writer sees this.
    target.wantRoom.store(true, std::memory_order_seq_cst);
}

void SocketWriter::detach(const std::shared_ptr<Target>& target)
{
    Thread& t = *target->thread;
    {
        std::lock_guard lock(t.lock);
        t.targets.erase(target->id);
        ::epoll_ctl(t.epoll, EPOLL_CTL_DEL, target->fd, nullptr);
    }
    std::lock_guard lock(target->lock);
    if (!target->attached)
        return;
    target->attached = false;
    ::close(target->fd);
    target->fd = -1;
}

void SocketWriter::write(Target& target)
{
    std::lock_guard lock(target.lock);
    if (!target.attached || target.failed)
        return;
    SendQueue& q = *target.queue;
    switch (q.writeHandedOver(target.fd)) {
    case SendQueue::WriteResult::Drained:
        target.blocked.store(false, std::memory_order_release);
        break;
    case SendQueue::WriteResult::Blocked:
        target.blocked.store(true, std::memory_order_release);
        break;
    case SendQueue::WriteResult::Failed:
        target.failed = true;
        target.onEvent(Event::Failed);
        return;
    }
    if (target.wantRoom.load(std::memory_order_seq_cst) && q.canTakeMore() &&
        target.wantRoom.exchange(false, std::memory_order_seq_cst))
        target.onEvent(Event::Room);
}

void SocketWriter::run(Thread& t)
{
    epoll_event events[64];
    std::vector<std::shared_ptr<Target>> work;
    bool more = false; // work came in while we wrote: look again before sleeping
    for (;;) {
        const int n = ::epoll_wait(t.epoll, events, 64, more ? 0 : -1);
        if (n < 0 && errno != EINTR) {
            qCWarning(lcNyrolink, "writer thread stops: %s", std::strerror(errno));
            return;
        }
        work.clear();
        {
            std::lock_guard lock(t.lock);
            if (t.stop)
                return;
            t.idle = false;
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == kWakeId) {
                    uint64_t count;
                    while (::read(t.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
                    }
                    continue;
                }
                const auto it = t.targets.find(events[i].data.u64);
                if (it != t.targets.end()) {
                    it->second->blocked.store(false, std::memory_order_release);
                    work.push_back(it->second);
                }
            }
            for (auto& target : t.work)
                work.push_back(std::move(target));
            t.work.clear();
        }
        for (auto& target : work) {
            // Cleared before the write: lines handed over from now on wake us again.
            target->woken.store(false, std::memory_order_release);
            write(*target);
        }
        std::lock_guard lock(t.lock);
        more = !t.work.empty();
        t.idle = !more;
    }
}

} // namespace nyro
