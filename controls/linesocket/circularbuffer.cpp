/*
 * Keeps incoming bytes in a ring and hands them out as delimited lines. Write appends at m_write,
 * ReadLine takes from m_read, and both wrap at m_size. Equal positions mean empty, so one slot
 * stays free between calls.
 */
#include "controls/linesocket/circularbuffer.h"

#include <algorithm>
#include <cstring>

namespace halv {

CCircularBuffer::CCircularBuffer(int size, char delimiter)
    : m_storage(new char[std::size_t(std::max(size, 2))]()), m_size(std::max(size, 2)), m_delimiter(delimiter)
{
}

int CCircularBuffer::FindDelimiter(int count) const
{
    const char* base = m_storage.get();
    const int first = std::min(count, m_size - m_read);
    if (const void* at = std::memchr(base + m_read, m_delimiter, std::size_t(first)))
        return int(static_cast<const char*>(at) - (base + m_read));
    if (count > first)
        if (const void* at = std::memchr(base, m_delimiter, std::size_t(count - first)))
            return first + int(static_cast<const char*>(at) - base);
    return -1;
}

bool CCircularBuffer::SkipLine(int limit, int available)
{
    const int at = FindDelimiter(std::min(limit, available));
    if (at < 0) {
        // With no delimiter in reach everything held is dropped, not just the bytes searched.
        m_read = m_write;
        return false;
    }
    m_read = (m_read + at + 1) % m_size;
    return true;
}

bool CCircularBuffer::Write(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return false;
    bool kept = true;
    char* base = m_storage.get();
    while (length > 0) {
        const int room = m_size - 1 - Used();
        if (room == 0) {
            // This byte fills the ring: the oldest line makes way.
            base[m_write] = *bytes++;
            --length;
            m_write = Advance(m_write);
            // The positions are equal now, which would read as empty, so the full size is passed
            // outright. The limit leaves the new byte out of the search.
            SkipLine(m_size - 1, m_size);
            kept = false;
            continue;
        }
        const int n = std::min(length, room);
        const int first = std::min(n, m_size - m_write);
        std::memcpy(base + m_write, bytes, std::size_t(first));
        if (n > first)
            std::memcpy(base, bytes + first, std::size_t(n - first));
        m_write = (m_write + n) % m_size;
        bytes += n;
        length -= n;
    }
    return kept;
}

bool CCircularBuffer::ReadLine(char* dest, int maxLength)
{
    if (!dest || maxLength < 1)
        return SkipLine(maxLength < 1 ? m_size - 1 : maxLength, Used());
    // The delimiter must lie within maxLength, so the zero replacing it fits dest; otherwise the
    // bytes stay in the ring.
    const int at = FindDelimiter(std::min(maxLength, Used()));
    if (at < 0) {
        dest[0] = '\0';
        return false;
    }
    const char* base = m_storage.get();
    // With m_size 8, m_read 6 and at 3, two bytes come from the end, one from the start, and
    // m_read becomes 2.
    const int first = std::min(at, m_size - m_read);
    std::memcpy(dest, base + m_read, std::size_t(first));
    if (at > first)
        std::memcpy(dest + first, base, std::size_t(at - first));
    dest[at] = '\0';
    m_read = (m_read + at + 1) % m_size;
    return true;
}

} // namespace halv
