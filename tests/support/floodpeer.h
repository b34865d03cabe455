#pragma once

// A loopback peer on threads of its own, for a client's reading under load:
// it greets, waits for the client's first line when told, then writes the
// lines it is given as fast as the kernel takes them, while another thread
// takes in all the client sends (or nothing, for a peer that never reads).
// The client's receive queue is read where ss reads it, in /proc/net/tcp.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace halvtest {

class FloodPeer {
public:
    struct Options {
        std::string greeting{};         // sent on accept
        int afterLines = 0;             // the flood waits for this many of the client's lines
        bool reads = true;              // false: the client's bytes are never read
        bool closeMidLine = false;      // after the flood, half a line and a close
        long count = 0;                 // lines of the flood
        long perSecond = 0;             // the flood's pace; 0: as fast as the kernel takes it
        long everyMs = 0;               // in place of perSecond: one line every so many ms, the first after one gap
        std::function<std::string(long)> line{}; // line i, with its line end
    };

    explicit FloodPeer(Options options) : m_options(std::move(options))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_writer = std::thread([this] { Write(); });
    }
    ~FloodPeer()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
        if (m_reader.joinable())
            m_reader.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listen);
    }
    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;

    unsigned short port() const { return m_port; }
    // Lines of the flood the kernel has taken; all of them once done().
    long written() const { return m_written.load(); }
    bool done() const { return m_done.load(); }
    std::string received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Bytes waiting in the client's receive queue; -1 before it connected
    // or once its socket is gone.
    long clientReceiveQueue() const
    {
        const unsigned short client = m_clientPort.load();
        if (client == 0)
            return -1;
        std::ifstream table("/proc/net/tcp");
        std::string row;
        std::getline(table, row); // the heading
        while (std::getline(table, row)) {
            std::istringstream fields(row);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            if (PortOf(local) != client || PortOf(remote) != m_port)
                continue;
            const auto colon = queues.find(':');
            return colon == std::string::npos ? -1 : std::stol(queues.substr(colon + 1), nullptr, 16);
        }
        return -1;
    }

private:
    static unsigned short PortOf(const std::string& endpoint)
    {
        const auto colon = endpoint.find(':');
        return colon == std::string::npos ? 0 : static_cast<unsigned short>(std::stoul(endpoint.substr(colon + 1), nullptr, 16));
    }
    // Waits until fd is ready for events or the peer is stopped.
    bool Ready(int fd, short events)
    {
        pollfd p{fd, events, 0};
        while (!m_stop) {
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return true;
        }
        return false;
    }
    bool SendAll(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            if (!Ready(m_client, POLLOUT))
                return false;
            const ssize_t n = ::send(m_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }
    void Read()
    {
        char buffer[65536];
        while (Ready(m_client, POLLIN)) {
            const ssize_t n = ::recv(m_client, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return;
            std::lock_guard lock(m_mutex);
            m_received.append(buffer, size_t(n));
            m_arrived.notify_all();
        }
    }
    void Write()
    {
        if (!Ready(m_listen, POLLIN))
            return;
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_client < 0)
            return;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getpeername(m_client, reinterpret_cast<sockaddr*>(&address), &length);
        m_clientPort = ntohs(address.sin_port);
        if (m_options.reads)
            m_reader = std::thread([this] { Read(); });
        if (!m_options.greeting.empty() && !SendAll(m_options.greeting))
            return;
        if (m_options.afterLines > 0 && m_options.reads) {
            std::unique_lock lock(m_mutex);
            while (!m_stop && std::count(m_received.begin(), m_received.end(), '\n') < m_options.afterLines)
                m_arrived.wait_for(lock, std::chrono::milliseconds(50));
        }
        std::string chunk;
        const auto start = std::chrono::steady_clock::now();
        if (m_options.everyMs > 0) {
            // A slow pace: each line at its time, the wait cut short by a stop.
            for (long i = 0; i < m_options.count; ++i) {
                const auto due = start + std::chrono::milliseconds((i + 1) * m_options.everyMs);
                while (!m_stop && std::chrono::steady_clock::now() < due)
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                        due - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
                if (m_stop || !SendAll(m_options.line(i)))
                    return;
                m_written = i + 1;
            }
            m_done = true;
            return;
        }
        // Paced in batches of a hundredth of a second's lines.
        const long batch = m_options.perSecond > 0 ? std::max(1L, m_options.perSecond / 100) : 0;
        for (long i = 0; i < m_options.count && !m_stop; ++i) {
            chunk += m_options.line(i);
            const bool due = batch > 0 ? (i + 1) % batch == 0 : chunk.size() >= 16384;
            if (due || i + 1 == m_options.count) {
                if (batch > 0)
                    std::this_thread::sleep_until(start + std::chrono::microseconds((i + 1) * 1000000LL / m_options.perSecond));
                if (!SendAll(chunk))
                    return;
                m_written = i + 1;
                chunk.clear();
            }
        }
        if (m_options.closeMidLine && !m_stop) {
            SendAll("unfinished,line,with no end");
            ::shutdown(m_client, SHUT_WR);
        }
        m_done = true;
    }

    Options m_options;
    int m_listen = -1;
    int m_client = -1;
    unsigned short m_port = 0;
    std::atomic<unsigned short> m_clientPort{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<long> m_written{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_received;
    std::thread m_writer;
    std::thread m_reader;
};

} // namespace halvtest
