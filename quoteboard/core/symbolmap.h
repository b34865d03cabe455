#pragma once

// Which symbol stands in which rows of a watch list: keyed by the level-1
// store's symbol hash, so that a change notice finds its rows in one look-up,
// with a derived row-to-symbol index for the grid. Also the "Symbols=" value.
// Callers keep a row to one symbol and a symbol to each row once.
//
// A list opens with tens of thousands of symbols: the buckets are a hash
// table and the row index a vector by row, not trees whose every node was an
// allocation of its own. Walks visit the buckets in the table's order; the
// "Symbols=" value keeps the order of the hashes.

#include "quoteboard/core/symbolrecarray.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halv {

class CSymbolMap {
public:
    // The table's own order; a position walks it (the end is "null").
    using Buckets = std::unordered_map<uint32_t, CSymbolRecArray>;
    using POSITION = Buckets::const_iterator;

    static uint32_t Hash(const QString& symbol);

    // Adds a row to the trimmed symbol; an empty symbol is ignored. The
    // index is rebuilt only when rebuild is set.
    void AddSymbol(QString symbol, int row, bool rebuild);
    bool RemoveSymbolRow(const QString& symbol, int row);
    void ShiftRows(int row, bool insert, int count);
    void MoveRow(int from, int to);
    // order[k] is the old row now at row k + 1.
    void RenumberRows(const std::vector<int>& order);
    void RebuildRowIndex();
    void RemoveAll();

    int GetSymbolCount() const;
    int GetRowCount(const QString& symbol) const;
    QString GetSymbolAt(int row) const;
    bool HasSymbol(const QString& symbol) const;
    bool IsSymbolRow(int row) const
    {
        return row >= 0 && size_t(row) < m_rowIndex.size() && !m_rowIndex[size_t(row)].isNull();
    }
    int GetFirstRow(const QString& symbol) const;
    bool GetRows(uint32_t hash, const QString& symbol, std::vector<int>& rows) const;
    // Every row with a symbol, in increasing order, as (row, symbol) pairs.
    class RowRange {
    public:
        class Iterator {
        public:
            Iterator(const std::vector<QString>& rows, size_t at) : m_rows(&rows), m_at(at) { Skip(); }
            std::pair<int, const QString&> operator*() const { return {int(m_at), (*m_rows)[m_at]}; }
            Iterator& operator++()
            {
                ++m_at;
                Skip();
                return *this;
            }
            bool operator==(const Iterator& other) const { return m_at == other.m_at; }

        private:
            void Skip()
            {
                while (m_at < m_rows->size() && (*m_rows)[m_at].isNull())
                    ++m_at;
            }
            const std::vector<QString>* m_rows;
            size_t m_at;
        };
        explicit RowRange(const std::vector<QString>& rows) : m_rows(rows) {}
        Iterator begin() const { return Iterator(m_rows, 0); }
        Iterator end() const { return Iterator(m_rows, m_rows.size()); }
        bool empty() const { return begin() == end(); }

    private:
        const std::vector<QString>& m_rows;
    };
    RowRange RowIndex() const { return RowRange(m_rowIndex); }
    // The last row with a symbol; 0 when none has one.
    int LastSymbolRow() const;

    // Walks: the caller keeps the state.
    bool GetFirstHash(uint32_t& hash) const;
    bool GetNextInBucket(uint32_t hash, QString& symbol) const;
    bool GetNextSymbol(uint32_t& hash, QString& symbol) const;
    POSITION GetStartPosition() const { return m_buckets.begin(); }
    bool IsEnd(POSITION pos) const { return pos == m_buckets.end(); }
    void GetNextSymbolAt(POSITION& pos, QString& symbol) const;

    // Every symbol, also a second one of a hash, in the order of the hashes.
    QStringList SymbolsByHash() const;
    QString FormatSymbols() const;
    void ParseSymbols(QStringView text);

    const Buckets& BucketMap() const { return m_buckets; }

private:
    const SYMBOL_DATA* Entry(const QString& symbol) const;
    // Puts the row's symbol into the index; of two symbols named for one row
    // the one with the higher hash (the later one of a hash) keeps it.
    void IndexRow(int row, const QString& symbol, uint32_t hash);
    void UnindexRow(int row, const QString& symbol);
    std::vector<const Buckets::value_type*> OrderedBuckets() const;

    Buckets m_buckets;
    // Derived, by row (null where no symbol stands): kept in step with every
    // change. Rows are grid rows, so the vector is bounded by the grid's.
    std::vector<QString> m_rowIndex;
    // Kept with every change: the status bar asks after each watched symbol.
    int m_symbolCount = 0;
};

} // namespace halv
