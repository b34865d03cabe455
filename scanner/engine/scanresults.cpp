/*
 * Keeps the ranked symbol list and a table of row texts in step with the incoming lines. A scan
 * line is compared with the list before it, which decides what to watch, unwatch and drop; level-1
 * and fundamental lines then fill rows through Store. Rows are keyed by symbol and not by rank, so
 * a symbol that moves keeps its texts. The listener is called in the middle of an update, so it
 * must not call back into a method that changes the lists or rows.
 */
#include "scanner/engine/scanresults.h"

#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanresultslistener.h"
#include "scanner/engine/splitfields.h"

#include "feedwire/feedsymbol.h"
#include "platform/leadingnumber.h"

#include <QSet>

namespace halv::scan {

namespace {

// Line fields first..last go to columns from column on.
struct FieldRange {
    // Both ends are included: {2, 23, 41} fills columns 41 to 62.
    int first;
    int last;
    int column;
};

// Both maps read up to field 47 and Store does not check the size, so a split line must have at
// least 48 entries.
constexpr int kLineFields = 49;

// Field 34 comes after 25..29, so its "Assets" is the one that stays.
constexpr FieldRange kLevel1Map[] = {
    {0, 1, 0}, {2, 23, 41}, {24, 24, 30}, {25, 29, 63}, {31, 33, 68}, {34, 34, 64}, {35, 47, 71},
};

// Field 16 is the short interest, no earnings figure: "Last 12 Month
// Earnings Per Share" is not filled from it.
constexpr FieldRange kFundamentalMap[] = {
    {0, 12, 0}, {18, 21, 14}, {23, 32, 18}, {34, 35, 28}, {37, 47, 30},
};

constexpr int kChangeColumn = 42;

// The result is a view into the caller's buffer, valid only as long as that is.
std::string_view withoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

} // namespace

bool ScanResults::IsUsableSymbol(const QString& symbol)
{
    return IsFeedSymbol(symbol.toStdString());
}

// Works rank by rank. Going from A,B,C to B,A,D, A and B only trade places and get row repaints, C
// is unwatched and its row dropped, and D is watched; D has no row yet, so nothing is repainted
// for it.
bool ScanResults::OnScanResult(std::string_view line, ScanResultsListener& listener)
{
    line = withoutLineEnd(line);
    if (line.empty())
        return false;
    QStringList next;
    SplitFields(next, 0, QString::fromLatin1(line), QLatin1Char(','));
    // Junk is no symbol: it never reaches the "w" command nor takes a rank.
    next.removeIf([](const QString& s) { return !s.isEmpty() && !IsUsableSymbol(s); });
    // Tested before the members are touched, so a line of nothing but junk leaves the old list
    // standing.
    if (next.isEmpty())
        return false;
    // The cut comes after the junk is removed, so junk does not use up any of the 50 ranks.
    if (next.size() > kMaxRowCount)
        next.erase(next.begin() + kMaxRowCount, next.end());

    // The old list is copied because m_current is overwritten rank by rank below, while the
    // comparisons still need the earlier order.
    m_previous = m_current;
    m_current.resize(next.size());
    // A new symbol listed twice in one line is watched once.
    QSet<QString> entered;
    const auto views = [&](qsizetype i) {
        // Runs after a drop, so a symbol that has just lost its row is skipped.
        if (i < m_previous.size() && !m_previous[i].isEmpty() && m_rows.contains(m_previous[i]))
            listener.RowChanged(m_previous[i]);
        if (m_rows.contains(next[i]))
            listener.RowChanged(next[i]);
    };
    const auto enter = [&](const QString& s) {
        if (!m_previous.contains(s) && !entered.contains(s)) {
            entered.insert(s);
            listener.Watch(s);
        }
    };
    for (qsizetype i = 0; i < next.size(); ++i) {
        const QString& s = next[i];
        // A blank entry keeps its rank and leaves there the symbol that was shown before.
        if (s.isEmpty())
            continue;
        if (m_current[i].isEmpty()) {
            enter(s);
            m_current[i] = s;
            views(i);
        } else if (m_previous[i] != s) {
            // A symbol found elsewhere in the new list has only moved and must keep its watch and
            // row.
            if (!m_previous[i].isEmpty() && !next.contains(m_previous[i]))
                Drop(m_previous[i], listener);
            enter(s);
            m_current[i] = s;
            views(i);
        }
    }
    // A shorter list: the symbols of the old tail left it like any other.
    bool tailDropped = false;
    // Checked against m_current and not next, because a blank entry may have kept a tail symbol at
    // a higher rank.
    for (qsizetype i = next.size(); i < m_previous.size(); ++i) {
        const QString& s = m_previous[i];
        if (!s.isEmpty() && !m_current.contains(s)) {
            Drop(s, listener);
            tailDropped = true;
        }
    }
    // Ranks without a symbol cannot be named in RowChanged, so the whole grid is repainted.
    if (tailDropped || m_current.size() < m_rowCount)
        listener.AllChanged();
    return true;
}

void ScanResults::Drop(const QString& symbol, ScanResultsListener& listener)
{
    listener.Unwatch(symbol);
    m_rows.remove(symbol);
}

// Overwrites only the columns its map names, so the two kinds of line build up one row together.
// Columns 0, 1 and 30 are in both maps and show whichever line came last. Level-1 field 3, for
// example, lands in column 41 + 3 - 2 = 42, "Change".
bool ScanResults::Store(const QString& symbol, const QStringList& fields, bool fundamental,
                        ScanResultsListener& listener)
{
    auto it = m_rows.find(symbol);
    const bool known = it != m_rows.end();
    if (!known) {
        it = m_rows.insert(symbol, ScanRow{});
        it->symbol = symbol;
    }
    const auto apply = [&](const auto& map) {
        for (const FieldRange& r : map)
            for (int f = r.first; f <= r.last; ++f)
                it->fields[r.column + f - r.first] = fields[f];
    };
    if (fundamental)
        apply(kFundamentalMap);
    else
        apply(kLevel1Map);
    // A new row shows with the next repaint of its rank.
    if (known)
        listener.RowChanged(symbol);
    return true;
}

bool ScanResults::OnLevel1Update(std::string_view line, ScanResultsListener& listener)
{
    line = withoutLineEnd(line);
    if (line.empty())
        return false;
    QStringList fields;
    SplitFields(fields, kLineFields, QString::fromLatin1(line), QLatin1Char(','));
    return Store(fields[0], fields, false, listener);
}

// The row is found by the symbol argument; the line's own field 0 only fills column 0.
bool ScanResults::OnFundamentalUpdate(const QString& symbol, std::string_view line, ScanResultsListener& listener)
{
    line = withoutLineEnd(line);
    if (symbol.isEmpty() || line.empty())
        return false;
    QStringList fields;
    SplitFields(fields, kLineFields, QString::fromLatin1(line), QLatin1Char(','));
    Store(symbol, fields, true, listener);
    // One fit per batch of lines as long as the rows; a scan with fewer
    // rows than the last one still reaches it.
    if (m_rowCount > 0 && ++m_fundamentalLines >= m_rowCount) {
        // With a row count of 10, each tenth line refits the columns and restarts the count.
        m_fundamentalLines = 0;
        listener.FitColumns();
        listener.AllChanged();
    }
    return true;
}

// Tells no listener and leaves the row count as it was.
void ScanResults::Clear()
{
    m_current.clear();
    m_previous.clear();
    m_rows.clear();
    m_fundamentalLines = 0;
}

bool ScanResults::SetRowCount(int rowCount, ScanResultsListener& listener)
{
    if (rowCount < 0 || rowCount > kMaxRowCount)
        return false;
    m_rowCount = rowCount;
    listener.AllChanged();
    return true;
}

QString ScanResults::GetResultSymbol(int index) const
{
    return index >= 0 && index < m_current.size() ? m_current[index] : QString();
}

// The pointer goes stale once a row is added or removed, so don't keep it across an update.
const ScanRow* ScanResults::FindRow(const QString& symbol) const
{
    if (symbol.isEmpty())
        return nullptr;
    const auto it = m_rows.constFind(symbol);
    return it == m_rows.cend() ? nullptr : &*it;
}

QString ScanResults::GetRowField(const QString& symbol, int column) const
{
    const ScanRow* row = FindRow(symbol);
    if (!row || column < 0 || column >= kScanFieldCount)
        return {};
    return row->fields[column];
}

FieldTone ScanResults::GetFieldTone(const QString& symbol, int column) const
{
    const ScanRow* row = FindRow(symbol);
    if (!row || column != kChangeColumn)
        return FieldTone::Default;
    // "-0.25" reads as Down, while zero keeps the default colour.
    const double v = Atof(QStringView(row->fields[column]));
    return v < 0 ? FieldTone::Down : v > 0 ? FieldTone::Up : FieldTone::Default;
}

} // namespace halv::scan
