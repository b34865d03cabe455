/*
 * Keeps texts in a map ordered by row, which writing and LastRow rely on. Row edits build a new
 * map under the changed keys and then replace the old one; a move is a delete followed by an
 * insert. Parsing stores nothing, leaving that to the caller.
 */
#include "quoteboard/core/rowtexts.h"

#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

QString CRowTexts::GetText(int row) const
{
    const auto it = m_texts.find(row);
    return it == m_texts.end() ? QString() : it->second;
}

void CRowTexts::SetText(int row, const QString& text)
{
    if (qb::IsListRow(row))
        m_texts[row] = text;
}

int CRowTexts::LastRow() const
{
    return m_texts.empty() ? 0 : m_texts.rbegin()->first;
}

void CRowTexts::ShiftRows(int row, bool insert, int count)
{
    if (count <= 0)
        return;
    std::map<int, QString> shifted;
    for (auto& [r, text] : m_texts) {
        // Deleting 2 rows at 3 drops the texts of 3 and 4 and moves 5 to 3; inserting 2 at 3 moves
        // 3 to 5.
        int to = r;
        if (insert && r >= row)
            to = r + count;
        else if (!insert && r >= row + count)
            to = r - count;
        else if (!insert && r >= row)
            continue; // a deleted row's text goes with it
        // A text pushed beyond the last list row is dropped.
        if (qb::IsListRow(to))
            shifted.emplace(to, std::move(text));
    }
    m_texts = std::move(shifted);
}

void CRowTexts::MoveRow(int from, int to)
{
    if (from == to)
        return;
    // Copied first, since the delete drops it. The target counts as the final position: moving 2
    // to 5 leaves old row 5 at 4.
    const QString text = GetText(from);
    ShiftRows(from, false, 1);
    ShiftRows(to, true, 1);
    if (!text.isEmpty())
        SetText(to, text);
}

void CRowTexts::ReorderRows(const std::vector<int>& order)
{
    std::map<int, QString> sorted;
    for (size_t i = 0; i < order.size(); ++i)
        if (const auto it = m_texts.find(order[i]); it != m_texts.end() && qb::IsListRow(int(i) + 1))
            sorted[int(i) + 1] = it->second;
    m_texts = std::move(sorted);
}

QString CRowTexts::WriteEntries() const
{
    QString out;
    for (const auto& [row, text] : m_texts) {
        if (row < 1 || text.isEmpty())
            continue;
        out += QString::number(row);
        out += QLatin1Char(':');
        out += text;
        out += QLatin1Char(';');
    }
    return out;
}

std::vector<std::pair<int, QString>> CRowTexts::ReadEntries(QStringView text, const char* value)
{
    std::vector<std::pair<int, QString>> entries;
    int skipped = 0;
    while (!text.isEmpty()) {
        const QStringView entry = qb::TakeItem(text, QLatin1Char(';'));
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Without a colon the row is 0 and the entry is refused; empty entries, as between two
        // semicolons, are not counted.
        const int row = colon < 0 ? 0 : qb::ItemInt(entry.left(colon));
        if (qb::IsListRow(row))
            entries.emplace_back(row, entry.mid(colon + 1).toString());
        else
            skipped += !entry.isEmpty();
    }
    LogSkippedItems(value, skipped);
    return entries;
}

} // namespace halv
