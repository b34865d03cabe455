/*
 * Keeps the rows of each symbol in hash buckets and derives the rest from them: the row index,
 * which answers questions by row, and the symbol count. Changes edit the buckets first and then
 * bring the index in step, a removal only at the rows it took out, shifts, moves and renumberings
 * by a full rebuild. AddSymbol with rebuild off leaves the index behind until RebuildRowIndex
 * runs, as ParseSymbols does at its end. Entries without rows and buckets without entries are
 * erased at once, so a walk finds a first entry in each bucket.
 */
#include "quoteboard/core/symbolmap.h"

#include "datalayer/symbolrec.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <algorithm>

namespace halv {

namespace {

// Strips only the blank character, so a tab at an end stays part of the symbol. Text of blanks
// alone comes out empty, as first then runs up to last.
QString TrimBlanks(QString text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

uint32_t CSymbolMap::Hash(const QString& symbol)
{
    // Characters outside Latin-1 are lost here, so different symbols may share a hash; Find
    // compares the full text to tell them apart.
    const QByteArray bytes = symbol.toLatin1();
    return CSymbolRec::HashSymbol(std::string_view(bytes.constData(), size_t(bytes.size())));
}

const SYMBOL_DATA* CSymbolMap::Entry(const QString& symbol) const
{
    // The symbol is looked up as given, without the trimming AddSymbol does: " IBM" finds nothing
    // where "IBM" is stored. The pointer holds only until its bucket changes.
    const auto it = m_buckets.find(Hash(symbol));
    return it == m_buckets.end() ? nullptr : it->second.Find(symbol);
}

void CSymbolMap::AddSymbol(QString symbol, int row, bool rebuild)
{
    symbol = TrimBlanks(symbol);
    if (symbol.isEmpty())
        return;
    CSymbolRecArray& bucket = m_buckets[Hash(symbol)];
    if (SYMBOL_DATA* entry = bucket.Find(symbol)) {
        entry->rows.push_back(row);
        // A reader adding many rows rebuilds once at its end.
        if (rebuild)
            RebuildRowIndex();
        return;
    }
    bucket.push_back({symbol, {row}});
    ++m_symbolCount;
    if (rebuild)
        RebuildRowIndex();
}

bool CSymbolMap::RemoveSymbolRow(const QString& symbol, int row)
{
    const auto bucket = m_buckets.find(Hash(symbol));
    SYMBOL_DATA* entry = bucket == m_buckets.end() ? nullptr : bucket->second.Find(symbol);
    if (!entry) {
        RebuildRowIndex();
        return false;
    }
    // A symbol with a single row goes whole, whichever row was named.
    std::vector<int> removed;
    if (entry->rows.size() > 1) {
        removed.push_back(row);
        std::erase(entry->rows, row);
    } else {
        removed.swap(entry->rows);
    }
    if (entry->rows.empty()) {
        // The entry's distance from the start of the vector gives the iterator to erase. The
        // pointer is dead afterwards, so the code below goes by removed.
        bucket->second.erase(bucket->second.begin() + (entry - bucket->second.data()));
        --m_symbolCount;
    }
    if (bucket->second.empty())
        m_buckets.erase(bucket);
    // Only the removed rows change: a list of many rows marks its unknown
    // symbols one by one without walking the whole index each time.
    for (const int r : removed)
        UnindexRow(r, symbol);
    return true;
}

void CSymbolMap::ShiftRows(int row, bool insert, int count)
{
    if (count <= 0)
        return;
    // With row 5 and count 2, an insert turns 5 into 7; a delete keeps 4, drops 5 and 6 and turns
    // 7 into 5. Erasing yields the next position, so neither loop steps again after it.
    for (auto bucket = m_buckets.begin(); bucket != m_buckets.end();) {
        CSymbolRecArray& entries = bucket->second;
        for (auto entry = entries.begin(); entry != entries.end();) {
            std::vector<int> kept;
            kept.reserve(entry->rows.size());
            for (const int r : entry->rows) {
                if (insert)
                    kept.push_back(r >= row ? r + count : r);
                else if (r < row)
                    kept.push_back(r);
                else if (r >= row + count)
                    kept.push_back(r - count);
                // else: the row was deleted
            }
            entry->rows = std::move(kept);
            entry = entry->rows.empty() ? entries.erase(entry) : entry + 1;
        }
        bucket = entries.empty() ? m_buckets.erase(bucket) : std::next(bucket);
    }
    m_symbolCount = 0;
    for (const auto& [hash, entries] : m_buckets)
        m_symbolCount += int(entries.size());
    RebuildRowIndex();
}

void CSymbolMap::MoveRow(int from, int to)
{
    if (from == to)
        return;
    // The symbol is read before the first shift, which deletes it with its row. Here to is the
    // final row: moving 2 to 5 brings the old 5 down to 4, and the insert then opens 5.
    const QString symbol = GetSymbolAt(from);
    ShiftRows(from, false, 1);
    ShiftRows(to, true, 1);
    if (!symbol.isEmpty())
        AddSymbol(symbol, to, true);
    RebuildRowIndex();
}

void CSymbolMap::RenumberRows(const std::vector<int>& order)
{
    // The old-to-new table is complete before a row changes, so each is translated once: order {3,
    // 1, 2} sends 3 to 1, 1 to 2 and 2 to 3. Rows missing from order keep their number.
    std::map<int, int> newRow; // old -> new; with repeated old rows the last wins
    for (size_t k = 0; k < order.size(); ++k)
        newRow[order[k]] = int(k) + 1;
    for (auto& [hash, entries] : m_buckets)
        for (SYMBOL_DATA& entry : entries)
            for (int& r : entry.rows)
                if (const auto it = newRow.find(r); it != newRow.end())
                    r = it->second;
    RebuildRowIndex();
}

void CSymbolMap::IndexRow(int row, const QString& symbol, uint32_t hash)
{
    if (row < 0)
        return;
    if (m_rowIndex.size() <= size_t(row))
        m_rowIndex.resize(size_t(row) + 1);
    // With hash 7 in place, hash 9 takes the row and a later 5 does not, so the result does not
    // depend on how the table is walked.
    QString& at = m_rowIndex[size_t(row)];
    // The table's order is no order: the same row named twice (a file
    // written by hand) goes to the symbol the ordered walk reached last.
    if (at.isNull() || Hash(at) <= hash)
        at = symbol;
}

void CSymbolMap::UnindexRow(int row, const QString& symbol)
{
    if (row < 0 || size_t(row) >= m_rowIndex.size() || m_rowIndex[size_t(row)] != symbol)
        return;
    m_rowIndex[size_t(row)] = QString();
    // Trailing rows without a symbol go, so that the last row is at the end.
    while (!m_rowIndex.empty() && m_rowIndex.back().isNull())
        m_rowIndex.pop_back();
}

void CSymbolMap::RebuildRowIndex()
{
    // The first walk finds the highest row, so that the vector is sized once and ends at it; -1
    // leaves it empty when there are no symbols.
    int last = -1;
    for (const auto& [hash, entries] : m_buckets)
        for (const SYMBOL_DATA& entry : entries)
            for (const int r : entry.rows)
                last = std::max(last, r);
    m_rowIndex.assign(size_t(last + 1), QString());
    for (const auto& [hash, entries] : m_buckets)
        for (const SYMBOL_DATA& entry : entries)
            for (const int r : entry.rows)
                IndexRow(r, entry.symbol, hash);
}

int CSymbolMap::LastSymbolRow() const
{
    // The index ends at its last symbol row.
    return m_rowIndex.empty() ? 0 : int(m_rowIndex.size()) - 1;
}

void CSymbolMap::RemoveAll()
{
    m_buckets.clear();
    m_rowIndex.clear();
    m_symbolCount = 0;
}

int CSymbolMap::GetSymbolCount() const
{
    return m_symbolCount;
}

int CSymbolMap::GetRowCount(const QString& symbol) const
{
    const SYMBOL_DATA* entry = Entry(symbol);
    return entry ? int(entry->rows.size()) : 0;
}

QString CSymbolMap::GetSymbolAt(int row) const
{
    return IsSymbolRow(row) ? m_rowIndex[size_t(row)] : QString();
}

bool CSymbolMap::HasSymbol(const QString& symbol) const
{
    return Entry(symbol) != nullptr;
}

int CSymbolMap::GetFirstRow(const QString& symbol) const
{
    const SYMBOL_DATA* entry = Entry(symbol);
    // The row that stands first in the entry, not necessarily the lowest; 0 means the symbol is
    // absent.
    return entry && !entry->rows.empty() ? entry->rows.front() : 0;
}

bool CSymbolMap::GetRows(uint32_t hash, const QString& symbol, std::vector<int>& rows) const
{
    const auto bucket = m_buckets.find(hash);
    const SYMBOL_DATA* entry = bucket == m_buckets.end() ? nullptr : bucket->second.Find(symbol);
    if (!entry)
        return false;
    rows = entry->rows;
    return !rows.empty();
}

bool CSymbolMap::GetFirstHash(uint32_t& hash) const
{
    if (m_buckets.empty())
        return false;
    hash = m_buckets.begin()->first;
    return true;
}

bool CSymbolMap::GetNextInBucket(uint32_t hash, QString& symbol) const
{
    const auto bucket = m_buckets.find(hash);
    if (bucket == m_buckets.end() || bucket->second.empty())
        return false;
    const CSymbolRecArray& entries = bucket->second;
    // An empty symbol starts the walk; after the last entry the result is false and symbol stays
    // as it was.
    if (symbol.isEmpty()) {
        symbol = entries.front().symbol;
        return true;
    }
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].symbol == symbol) {
            symbol = entries[i + 1].symbol;
            return true;
        }
    return false;
}

bool CSymbolMap::GetNextSymbol(uint32_t& hash, QString& symbol) const
{
    const auto bucket = m_buckets.find(hash);
    if (bucket == m_buckets.end())
        return false;
    const CSymbolRecArray& entries = bucket->second;
    // Start with the hash from GetFirstHash and an empty symbol, then pass both back as they came.
    // Each step takes the next entry of the bucket, or else the first of the next bucket. Removing
    // the current symbol between steps ends the walk early.
    if (symbol.isEmpty() && !entries.empty()) {
        symbol = entries.front().symbol;
        return true;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].symbol != symbol)
            continue;
        if (i + 1 < entries.size()) {
            symbol = entries[i + 1].symbol;
            return true;
        }
        const auto next = std::next(bucket);
        if (next == m_buckets.end() || next->second.empty())
            return false;
        hash = next->first;
        symbol = next->second.front().symbol;
        return true;
    }
    return false;
}

void CSymbolMap::GetNextSymbolAt(POSITION& pos, QString& symbol) const
{
    if (pos == m_buckets.end())
        return;
    const CSymbolRecArray& entries = pos->second;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (!symbol.isEmpty() && entries[i].symbol == symbol) {
            symbol = entries[i + 1].symbol;
            return;
        }
    symbol = entries.empty() ? QString() : entries.front().symbol;
    ++pos;
}

std::vector<const CSymbolMap::Buckets::value_type*> CSymbolMap::OrderedBuckets() const
{
    // Pointers are sorted instead of buckets, so no entry is copied; they hold only while their
    // buckets stay in the map.
    std::vector<const Buckets::value_type*> ordered;
    ordered.reserve(m_buckets.size());
    for (const auto& bucket : m_buckets)
        ordered.push_back(&bucket);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return ordered;
}

QStringList CSymbolMap::SymbolsByHash() const
{
    QStringList symbols;
    for (const auto* bucket : OrderedBuckets())
        for (const SYMBOL_DATA& entry : bucket->second)
            symbols << entry.symbol;
    return symbols;
}

QString CSymbolMap::FormatSymbols() const
{
    // In the order of the hashes, as lists were always written.
    QString text;
    for (const auto* bucket : OrderedBuckets())
        for (const SYMBOL_DATA& entry : bucket->second) {
            // Each row and each entry closes with its own separator: IBM in rows 1 and 4 gives
            // "IBM:1,4,;".
            text += entry.symbol;
            text += QLatin1Char(':');
            for (const int r : entry.rows) {
                text += QString::number(r);
                text += QLatin1Char(',');
            }
            text += QLatin1Char(';');
        }
    return text;
}

void CSymbolMap::ParseSymbols(QStringView text)
{
    int skipped = 0;
    while (!text.isEmpty()) {
        // From "IBM:1,4,;" this takes "IBM:1,4,", then "IBM", then 1 and 4; the closing comma
        // leaves nothing over. Entries join those already in the map, and a row outside the list's
        // range or without a symbol counts as skipped.
        QStringView item = qb::TakeItem(text, QLatin1Char(';'));
        const QString symbol = qb::TakeItem(item, QLatin1Char(':')).toString();
        while (!item.isEmpty()) {
            const int row = qb::ItemInt(qb::TakeItem(item, QLatin1Char(',')));
            if (qb::IsListRow(row) && !symbol.isEmpty())
                AddSymbol(symbol, row, false);
            else
                ++skipped;
        }
    }
    RebuildRowIndex();
    LogSkippedItems("Symbols", skipped);
}

} // namespace halv
