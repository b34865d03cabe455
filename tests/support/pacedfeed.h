#pragma once

// A stand-in feed on a thread of its own that says only what a feed may say:
// a greeting (on level 1 "S,KEYOK", on level 2 "O" and one maker's quote),
// time lines on a schedule of its own (none, every so many seconds, gaps
// that change, or at :00 and :30 of the wall clock), and the answers to the
// questions a client may ask ("S,REQUEST STATS" with an "S,STATS," line, a
// name request "m<id>" with an "M" line) unless told not to. It can hang
// for a while (reads nothing, sends nothing) and go on. Any number of
// clients at once, each on its own schedule from its greeting.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvtest {

class PacedFeed {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Level1, Level2 };
    struct Options {
        Kind kind = Kind::Level1;
        // The gap before time line n (from 1) after the greeting's; null
        // with onTheClock false: no time line at all, none in the greeting.
        std::function<std::chrono::milliseconds(long n)> gap{};
        bool onTheClock = false; // time lines at :00 and :30 of the wall clock
        bool answers = true;     // answers the questions
    };

    explicit PacedFeed(Options options) : m_options(std::move(options))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~PacedFeed()
    {
        m_stop = true;
        m_thread.join();
        for (const Client& c : m_clients)
            if (c.fd >= 0)
                ::close(c.fd);
        ::close(m_listen);
    }
    PacedFeed(const PacedFeed&) = delete;
    PacedFeed& operator=(const PacedFeed&) = delete;

    unsigned short port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    // Clients whose link ended (closed by them).
    int ended() const { return m_ended.load(); }
    long questions() const { return m_questions.load(); }
    long timeLines() const { return m_timeLines.load(); }
    // Neither reads nor sends while hung; going on, it tells the time at once
    // (or, without time lines, answers what waits).
    void hang(bool hung) { m_hung.store(hung); }
    // When it last sent anything to any client.
    Clock::time_point lastSent() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastSent;
    }

private:
    struct Client {
        int fd = -1;
        long told = 0;            // time lines after the greeting
        Clock::time_point nextAt; // when the next is due
        std::string input;
    };

    bool TellsTime() const { return m_options.onTheClock || m_options.gap != nullptr; }

    static std::string TimeLine() { return "T,20240105 16:30:00\n"; }

    void Send(Client& c, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size() && !m_stop) {
            const ssize_t n = ::send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{c.fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            if (n <= 0)
                return;
            sent += size_t(n);
        }
        std::lock_guard lock(m_mutex);
        m_lastSent = Clock::now();
    }

    std::string Greeting() const
    {
        std::string text = m_options.kind == Kind::Level1
                               ? "S,KEYOK\n"
                               : "O\n2,IBM,NSDQ,121.5,121.6,100,200,09:30:00.000000,2024-01-05,52,09:30:00.000000,T,T\n";
        if (TellsTime())
            text += TimeLine();
        return text;
    }

    // When the client's next time line is due, after the one just sent.
    Clock::time_point NextTimeLine(const Client& c) const
    {
        const auto now = Clock::now();
        if (m_options.onTheClock) {
            // The next :00 or :30 of the wall clock, at least a second away.
            const auto wall = std::chrono::system_clock::now() + std::chrono::seconds(1);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
            return now + std::chrono::seconds(1) + std::chrono::milliseconds(30000 - ms % 30000);
        }
        if (m_options.gap)
            return now + m_options.gap(c.told + 1);
        return Clock::time_point::max();
    }

    void TellTime(Client& c)
    {
        Send(c, TimeLine());
        ++m_timeLines;
        ++c.told;
        c.nextAt = NextTimeLine(c);
    }

    void Answer(Client& c)
    {
        for (size_t end; (end = c.input.find('\n')) != std::string::npos; c.input.erase(0, end + 1)) {
            std::string line = c.input.substr(0, end);
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "S,REQUEST STATS") {
                ++m_questions;
                if (m_options.answers)
                    Send(c, "S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n");
            } else if (line.size() > 1 && line[0] == 'm') {
                ++m_questions;
                if (m_options.answers)
                    Send(c, "M," + line.substr(1) + ",Stand-in Maker\n");
            }
        }
    }

    void Run()
    {
        bool wasHung = false;
        while (!m_stop) {
            const bool hung = m_hung.load();
            const int timeout = 20;
            std::vector<pollfd> ready{{m_listen, POLLIN, 0}};
            for (const Client& c : m_clients)
                ready.push_back({c.fd, short(hung || c.fd < 0 ? 0 : POLLIN), 0});
            ::poll(ready.data(), ready.size(), timeout);
            if (ready[0].revents & POLLIN) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd >= 0) {
                    ++m_connections;
                    m_clients.push_back({fd, 0, {}, {}});
                    Client& c = m_clients.back();
                    c.nextAt = NextTimeLine(c);
                    if (!hung)
                        Send(c, Greeting());
                }
            }
            if (hung) {
                wasHung = true;
                continue;
            }
            for (size_t i = 0; i < m_clients.size(); ++i) {
                Client& c = m_clients[i];
                if (c.fd < 0)
                    continue;
                if (i + 1 < ready.size() && (ready[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char buffer[4096];
                    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                        ::close(c.fd);
                        c.fd = -1;
                        ++m_ended;
                        continue;
                    }
                    if (n > 0) {
                        c.input.append(buffer, size_t(n));
                        Answer(c);
                    }
                }
                if (TellsTime() && (wasHung || Clock::now() >= c.nextAt))
                    TellTime(c);
            }
            wasHung = false;
        }
    }

    Options m_options;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::vector<Client> m_clients; // the thread's own
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hung{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_ended{0};
    std::atomic<long> m_questions{0};
    std::atomic<long> m_timeLines{0};
    mutable std::mutex m_mutex;
    Clock::time_point m_lastSent{};
};

} // namespace halvtest
