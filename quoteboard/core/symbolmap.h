#pragma once

// Which symbol stands in which rows of a watch list: keyed by the level-1
// store's symbol hash, so that a change notice finds its rows in one look-up,
// with a derived row-to-symbol index for the grid. Also the "Symbols=" value.
// Callers keep a row to one symbol and a symbol to each row once.

#include "quoteboard/core/symbolrecarray.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace halv {

class CSymbolMap {
public:
    // The map's own order; a position walks it (the end is "null").
    using Buckets = std::map<uint32_t, CSymbolRecArray>;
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
    bool IsSymbolRow(int row) const { return m_rowIndex.count(row) != 0; }
    int GetFirstRow(const QString& symbol) const;
    bool GetRows(uint32_t hash, const QString& symbol, std::vector<int>& rows) const;
    // Every row with a symbol, in increasing order.
    const std::map<int, QString>& RowIndex() const { return m_rowIndex; }

    // Walks: the caller keeps the state.
    bool GetFirstHash(uint32_t& hash) const;
    bool GetNextInBucket(uint32_t hash, QString& symbol) const;
    bool GetNextSymbol(uint32_t& hash, QString& symbol) const;
    POSITION GetStartPosition() const { return m_buckets.begin(); }
    bool IsEnd(POSITION pos) const { return pos == m_buckets.end(); }
    void GetNextSymbolAt(POSITION& pos, QString& symbol) const;

    QString FormatSymbols() const;
    void ParseSymbols(QStringView text);

    const Buckets& BucketMap() const { return m_buckets; }

private:
    const SYMBOL_DATA* Entry(const QString& symbol) const;

    Buckets m_buckets;
    std::map<int, QString> m_rowIndex; // derived: kept in step with every change
    // Kept with every change: the status bar asks after each watched symbol.
    int m_symbolCount = 0;
};

} // namespace halv
