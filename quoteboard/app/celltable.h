#pragma once

// A value per grid cell, rows by columns in one block: the view's caches of
// what each cell shows. A list of 65,535 rows asks for its caches on every
// rebuild, and a vector per row was an allocation per row each time; the
// block is kept and refilled when the size allows.

#include <cstddef>
#include <span>
#include <vector>

namespace halv {

template <class T>
class CCellTable {
public:
    // rows x columns cells, each set to value.
    void assign(std::size_t rows, std::size_t columns, const T& value)
    {
        m_rows = rows;
        m_columns = columns;
        // Emptied first, then made anew in the room it had: one copy made
        // per cell rather than one assignment (an out-of-line call for a text).
        m_cells.clear();
        m_cells.resize(rows * columns, value);
    }
    void clear()
    {
        m_cells.clear();
        m_rows = m_columns = 0;
    }
    // The number of rows.
    std::size_t size() const { return m_rows; }
    std::span<T> operator[](std::size_t row) { return {m_cells.data() + row * m_columns, m_columns}; }
    std::span<const T> operator[](std::size_t row) const { return {m_cells.data() + row * m_columns, m_columns}; }

private:
    std::vector<T> m_cells;
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
};

} // namespace halv
