#pragma once

// A byte ring that received text goes into and comes out of line by line.
// When it fills up, its oldest line is dropped.

#include <cstddef>
#include <memory>

namespace halv {

class CCircularBuffer {
public:
    CCircularBuffer(int size, char delimiter);
    virtual ~CCircularBuffer() = default;
    CCircularBuffer(const CCircularBuffer&) = delete;
    CCircularBuffer& operator=(const CCircularBuffer&) = delete;

    // Appends; false when a line had to be dropped (or nothing was given).
    bool Write(const char* bytes, int length);
    // The oldest complete line, without its delimiter and NUL-terminated,
    // when it has fewer than maxLength bytes: true. Otherwise dest is made
    // empty and the line stays. Without dest (or maxLength below 1) skips a
    // line of at most maxLength bytes (size - 1 for below 1); false when no
    // delimiter came within them, and the ring is then emptied.
    bool ReadLine(char* dest, int maxLength);
    // Moves a position one byte on, from the last byte back to the first.
    int Advance(int position) const { return position == m_size - 1 ? 0 : position + 1; }

    void Clear() { m_read = m_write; }
    bool IsEmpty() const { return m_read == m_write; }
    int Used() const { return m_write >= m_read ? m_write - m_read : m_size - m_read + m_write; }
    int Size() const { return m_size; }

private:
    // Where the delimiter is among the next count bytes from the read
    // position, as an offset; -1 when it is not.
    int FindDelimiter(int count) const;
    bool SkipLine(int limit, int available);

    std::unique_ptr<char[]> m_storage;
    int m_size;
    char m_delimiter;
    int m_write = 0;
    int m_read = 0;
};

} // namespace halv
