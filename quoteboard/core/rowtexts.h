#pragma once

// Texts kept per grid row (annotations, notes), following rows as the grid
// inserts, deletes, moves and sorts them. Rows count from 1.

#include <QString>

#include <map>
#include <vector>

namespace halv {

class CRowTexts {
public:
    virtual ~CRowTexts() = default;

    bool HasText(int row) const { return m_texts.count(row) != 0; }
    QString GetText(int row) const;
    void SetText(int row, const QString& text);
    void RemoveText(int row) { m_texts.erase(row); }
    void RemoveAll() { m_texts.clear(); }
    // The largest row with a text, 0 when none.
    int LastRow() const;
    const std::map<int, QString>& Texts() const { return m_texts; }

    void ShiftRows(int row, bool insert, int count);
    void MoveRow(int from, int to);
    // order[i] is the old row now at row i + 1; texts of unlisted rows go.
    void ReorderRows(const std::vector<int>& order);

protected:
    // "%i:%s;" for every row with a non-empty text, in row order.
    QString WriteEntries() const;
    // Entries "row:text;"; the text is everything after the first ":".
    // Returns them in order, skipping rows a list cannot hold.
    // value names the file value in the log.
    static std::vector<std::pair<int, QString>> ReadEntries(QStringView text, const char* value);

    std::map<int, QString> m_texts;
};

} // namespace halv
