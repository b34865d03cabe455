/*
 * Queues bytes for a peer, sends them without blocking and tells how long the peer has taken none.
 * Unless the send fails, a write ends by passing what is still kept plus the kernel's queue to the
 * tracking step, whose count and time stamp the stall queries read.
 */
#include "feedwire/sendbacklog.h"

#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace halv {

void SendBacklog::Track(std::size_t waiting, std::size_t added, Clock::time_point now)
{
    // With 100 tracked and 20 added, 120 waiting means none were taken and the clock runs on; 110
    // means 10 were, and it restarts.
    if (waiting == 0 || m_tracked == 0 || waiting < m_tracked + added)
        m_since = now;
    m_tracked = waiting;
}

std::size_t SendBacklog::KernelQueue(int fd)
{
    int queued = 0;
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return std::size_t(queued);
}

bool SendBacklog::Add(std::string_view bytes)
{
    if (!Admits(Kept(), bytes.size()))
        return false;
    if (m_head > 0 && m_head >= m_bytes.size() / 2) {
        // What was sent goes once it is half of what is kept.
        m_bytes.erase(0, m_head);
        m_head = 0;
    }
    m_bytes.append(bytes);
    m_added += bytes.size();
    return true;
}

SendBacklog::Sent SendBacklog::WriteTo(int fd, Clock::time_point now)
{
    while (m_head < m_bytes.size()) {
        const ssize_t n = ::send(fd, m_bytes.data() + m_head, m_bytes.size() - m_head, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0)
            return Sent::Failed;
        m_head += std::size_t(n);
    }
    if (m_head == m_bytes.size()) {
        m_bytes.clear();
        m_head = 0;
    }
    // Sent::All may still leave bytes in the kernel's queue, so the stall clock can run with
    // nothing kept.
    Track(Kept() + KernelQueue(fd), m_added, now);
    m_added = 0;
    return Kept() == 0 ? Sent::All : Sent::Part;
}

void SendBacklog::Clear()
{
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_head = 0;
    m_added = 0;
    m_tracked = 0;
}

bool SendBacklog::Stalled(Clock::time_point now) const
{
    return m_tracked > 0 && now - m_since >= m_stallAfter;
}

int SendBacklog::MsUntilStall(Clock::time_point now) const
{
    if (m_tracked == 0)
        return -1;
    // Rounded up, so that a timer set to it does not fire before the stall time is reached.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_since + m_stallAfter - now).count();
    return left > 0 ? int(left) : 0;
}

} // namespace halv
