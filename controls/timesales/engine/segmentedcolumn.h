#pragma once

// One column of a trade store: fixed-size segments, so appending never moves
// more than the first segment's rows and no more than one segment stands
// empty. The first segment starts small and grows to full size, so a store of
// a few rows stays small. Rows are read and written by index; the oldest row
// goes from the front without moving the others, so a full store keeps
// taking rows at the same cost.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace halv::timesales {

template <typename T>
class SegmentedColumn {
public:
    static constexpr size_t kSegmentBits = 14;
    static constexpr size_t kSegment = size_t{1} << kSegmentBits; // 16,384 rows

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return at(i + m_front); }
    const T& operator[](size_t i) const { return at(i + m_front); }

    void push_back(const T& value)
    {
        const size_t slot = m_front + m_size;
        if (slot < kSegment && m_front == 0) {
            if (m_size == m_firstCapacity)
                growFirst();
        } else if ((slot & (kSegment - 1)) == 0 && (slot >> kSegmentBits) == m_segments.size()) {
            m_segments.push_back(std::make_unique<T[]>(kSegment));
        }
        at(slot) = value;
        ++m_size;
    }
    // Drops the oldest row. Its segment, once all its rows are gone, is kept
    // for the rows to come.
    void pop_front()
    {
        if (m_size == 0)
            return;
        if (m_firstCapacity < kSegment) {
            erase(0); // a small first segment: its rows move
            return;
        }
        ++m_front;
        --m_size;
        if (m_front == kSegment) {
            std::rotate(m_segments.begin(), m_segments.begin() + 1, m_segments.end());
            m_front = 0;
            // The spare segment now at the back stays only while rows may reach it.
            if (m_segments.size() > (m_size >> kSegmentBits) + 2)
                m_segments.pop_back();
        }
    }
    // Moves the rows after i up by one.
    void erase(size_t i)
    {
        if (i >= m_size)
            return;
        for (size_t k = i + 1; k < m_size; ++k)
            (*this)[k - 1] = std::move((*this)[k]);
        --m_size;
        if (m_segments.size() > 1 && m_segments.size() > ((m_front + m_size) >> kSegmentBits) + 1)
            m_segments.pop_back();
    }
    void clear()
    {
        m_segments.clear();
        m_segments.shrink_to_fit();
        m_size = 0;
        m_front = 0;
        m_firstCapacity = 0;
    }
    size_t capacityBytes() const
    {
        const size_t full = m_segments.empty() ? 0 : m_segments.size() - 1;
        return (full * kSegment + m_firstCapacity) * sizeof(T) + m_segments.capacity() * sizeof(void*);
    }

private:
    static constexpr size_t kFirstCapacity = 256;

    T& at(size_t slot) { return m_segments[slot >> kSegmentBits][slot & (kSegment - 1)]; }
    const T& at(size_t slot) const { return m_segments[slot >> kSegmentBits][slot & (kSegment - 1)]; }

    void growFirst()
    {
        const size_t capacity = m_firstCapacity == 0 ? kFirstCapacity : std::min(kSegment, m_firstCapacity * 4);
        auto first = std::make_unique<T[]>(capacity);
        for (size_t i = 0; i < m_size; ++i)
            first[i] = std::move(m_segments[0][i]);
        if (m_segments.empty())
            m_segments.push_back(std::move(first));
        else
            m_segments[0] = std::move(first);
        m_firstCapacity = capacity;
    }

    std::vector<std::unique_ptr<T[]>> m_segments;
    size_t m_size = 0;
    size_t m_front = 0; // rows of the first segment already dropped
    size_t m_firstCapacity = 0;
};

} // namespace halv::timesales
