// The data road from the level-1 store to the view's cells: watching,
// queued refreshes, alert checks and the news columns.

#include "quoteboard/app/quoteboarddoc.h"

#include "datalayer/l1datastore.h"
#include "feedwire/feedsymbol.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/core/newslookupthread.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QElapsedTimer>

#include <mutex>

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {

// The number a catalogue member holds; 0 for texts and dates.
template <class Rec>
double MemberValue(const Rec& rec, const sColumnDef<Rec>& def)
{
    // The variant is visited at run time, but the lambda is instantiated once for each
    // alternative, so the conversion for a field's type is chosen at compile time.
    return std::visit(
        [&](auto member) -> double {
            using M = decltype(member);
            // This branch has to be a constexpr one: a monostate is no member pointer, and
            // rec.*member would not compile for it.
            if constexpr (std::is_same_v<M, std::monostate>) {
                return 0.0;
            } else {
                const auto& field = rec.*member;
                using F = std::decay_t<decltype(field)>;
                // These three types each carry a plain value, which is widened to double. The
                // ratio-and-date type gives its ratio alone. Any other type falls through to 0.0,
                // so a caller that must tell a text from a real zero has to check the column's
                // kind first.
                if constexpr (std::is_same_v<F, sQuoteInt> || std::is_same_v<F, sQuoteCount>
                              || std::is_same_v<F, sQuoteValue>)
                    return double(field.value);
                else if constexpr (std::is_same_v<F, sQuoteRatioDate>)
                    return field.ratio;
                else
                    return 0.0;
            }
        },
        def.member);
}

} // namespace

// Registers the symbol for news first, so that happens even with no feed, then connects on demand
// and asks the store to report to the frame window. A feedThreadId of 0 stands for "no link", so
// the first symbol to connect opens the road for those after it.
void CQuoteboardDoc::WatchSymbol(const QString& symbol)
{
    // Regional symbols have no news of their own.
    if (!symbol.contains(QLatin1String("--")))
        news.AddNewsSymbol(symbol);
    CL1DataStore& store = CL1DataStore::Instance();
    if (feedThreadId == 0) {
        // One try per pass over the list: a feed that is down costs no wait per symbol.
        feedThreadId = m_connectTried ? 0 : store.Connect();
        if (feedThreadId == 0) {
            // Inside a WatchAllSymbols pass this remembers the failure: with 500 symbols and a
            // dead feed, the first calls Connect and the other 499 take the 0 at once. Outside a
            // pass it stores false, so a symbol added singly tries to connect again.
            m_connectTried = m_watchingAll;
            qCWarning(lcQuoteboard, "no level-1 link; %s stays unwatched", qUtf8Printable(symbol));
            m_noFeed = true;
            SetStatus(Text(kReady), 0);
            return;
        }
        // Reached only when this call has just made the link, so the name is given once per
        // connection and before the first Watch.
        store.Socket().SetClientName(std::string(kClientName));
        feedActive = true;
        m_noFeed = false;
    }
    if (!store.Watch(symbol.toStdString(), FrameHwnd())) {
        // A symbol the store refuses never reaches the feed: it is invalid.
        std::vector<int> rows;
        // The invalid mark is kept together with the symbol's rows, so they are looked up here,
        // where only the name is known.
        tables.symbols.GetRows(CSymbolMap::Hash(symbol), symbol, rows);
        MarkInvalid(symbol, rows);
        return;
    }
    ShowSymbolCount();
}

// Takes only the store's watch away: the symbol stays in the symbol map and in the news map.
// Without a link there is nothing to withdraw, but the count is still shown anew.
void CQuoteboardDoc::UnwatchSymbol(const QString& symbol)
{
    if (symbol.isEmpty())
        return;
    if (feedThreadId != 0)
        CL1DataStore::Instance().Unwatch(symbol.toStdString(), FrameHwnd());
    ShowSymbolCount();
}

// The names are copied out before the first one is watched, because WatchSymbol can end in
// MarkInvalid, and that should not run in the middle of a walk over the buckets.
void CQuoteboardDoc::WatchAllSymbols()
{
    // Every symbol of every bucket: two symbols of one hash are both watched.
    std::vector<QString> symbols;
    for (const auto& [hash, bucket] : tables.symbols.BucketMap()) {
        // The string is both the cursor and the result: each call replaces it with the next symbol
        // of the bucket. It is declared inside the loop so that each bucket's walk starts from an
        // empty cursor.
        QString symbol;
        while (tables.symbols.GetNextInBucket(hash, symbol))
            symbols.push_back(symbol);
    }
    // One write for the lot once the link is up, not one per symbol.
    CL1DataSocket& socket = CL1DataStore::Instance().Socket();
    // Has to be matched by the EndBatch below. The early returns in WatchSymbol leave only that
    // function, so the pair holds even when the link is down.
    socket.BeginBatch();
    // While this is set, WatchSymbol remembers a failed connect. m_connectTried is cleared before
    // the loop, to give this pass its one try, and again after it, so that a later single symbol
    // is not held to this pass's failure.
    m_watchingAll = true;
    m_connectTried = false;
    // WatchSymbol asks for the count to be shown after each symbol it watches; the hold around the
    // loop makes one display out of those requests.
    HoldSymbolCount();
    for (const QString& symbol : symbols)
        WatchSymbol(symbol);
    ReleaseSymbolCount();
    m_watchingAll = false;
    m_connectTried = false;
    socket.EndBatch();
    LookupStoryCounts(symbols);
}

// Sends one request for the whole list, with the symbols joined by colons. If IsFeedSymbol accepts
// ABC and XYZ, the list ABC, ABC--Q, XYZ goes out as "ABC:XYZ", the regional symbol being left out
// as it is in WatchSymbol.
void CQuoteboardDoc::LookupStoryCounts(const std::vector<QString>& symbols)
{
    // Only symbols the feed can know: any other has no count, and a comma,
    // a colon or a line end in one would spoil the request for the rest.
    QStringList named;
    for (const QString& symbol : symbols)
        if (!symbol.contains(QLatin1String("--")) && !symbol.contains(QLatin1Char(':'))
            && IsFeedSymbol(symbol.toUtf8().toStdString()))
            named << symbol;
    // The frame window is handed over with the request, so without a window the lookup is not
    // started, nor is it for an empty list.
    if (named.isEmpty() || FrameHwnd() == kNoWindow)
        return;
    StartNewsLookup(named.join(QLatin1Char(':')), FrameHwnd());
}

// The news map works out which symbols the line concerns and returns them separated by commas.
// Each is refreshed at once, not queued, and the same string goes back to the caller. With no
// match the split yields no parts and nothing is redrawn.
QString CQuoteboardDoc::ApplyHeadline(const QString& line)
{
    const QString matched = news.ApplyHeadline(line);
    for (const QString& symbol : matched.split(QLatin1Char(','), Qt::SkipEmptyParts))
        RefreshSymbolRows(symbol);
    return matched;
}

// A direct refresh that bypasses the queue. The symbol's Alerts cells are forced first, so that
// they are already marked when RefreshSymbol writes to the row.
void CQuoteboardDoc::RefreshSymbolRows(const QString& symbol)
{
    if (!m_view)
        return;
    const uint32_t hash = CSymbolMap::Hash(symbol);
    if (alertsId >= 0) {
        std::vector<int> rows;
        tables.symbols.GetRows(hash, symbol, rows);
        for (int row : rows)
            m_view->ForceCellState(row, tables.columns.GetPosition(alertsId));
    }
    // RefreshSymbol goes by hash, so a symbol that shares this one's bucket is refreshed along
    // with it.
    RefreshSymbol(hash);
}

void CQuoteboardDoc::ApplyAlertReset(const QString& text)
{
    const QString symbol = alerts.ResetAlert(text);
    // An empty name means that no alert was reset, and then the document must not be marked as
    // changed.
    if (symbol.isEmpty())
        return;
    RefreshSymbolRows(symbol);
    SetModifiedFlag();
}

// Leaves the symbols in the map, which is why callers that clear the map must call this first:
// afterwards there would be no names left to unwatch.
void CQuoteboardDoc::UnwatchAllSymbols()
{
    for (const auto& [hash, bucket] : tables.symbols.BucketMap()) {
        QString symbol;
        while (tables.symbols.GetNextInBucket(hash, symbol))
            UnwatchSymbol(symbol);
    }
    // Written as a literal 0 because the symbols are still in the map and UnwatchSymbol has been
    // asking for the ordinary count on the way.
    SetStatus(Text(kSymbolCount).arg(0), 1);
    m_countDue = false; // this text stands, not a held count
}

// Only the hash is queued, no data: RefreshSymbol reads the record as it stands when a slice gets
// to it. The map is its own lock, and each user of the queue has to take it.
bool CQuoteboardDoc::QueueSymbol(uint32_t hash)
{
    std::lock_guard lock(updateMap);
    return updateMap.SetAt(long(hash));
}

// Works through the queue for at most about kRefreshSliceMs. True means the clock stopped it with
// keys still queued, so the caller has to call again; false means that the queue is empty or the
// feed is not active.
bool CQuoteboardDoc::RefreshDirtySymbols()
{
    if (!feedActive)
        return false;
    // Held for the whole slice, so QueueSymbol on another thread waits until it ends.
    // EvaluateSymbolAlerts takes the same lock again further down this call, so it has to be a
    // lock that one thread can take twice.
    std::lock_guard lock(updateMap);
    // Symbols found unknown are unwatched as they come: one write for all.
    CL1DataSocket& socket = CL1DataStore::Instance().Socket();
    socket.BeginBatch();
    // A list of thousands of rows goes in slices, the window painted between.
    // The queue is taken a few hundred at a time: a slice that stops early
    // copies no more of a long queue than it gets through.
    constexpr size_t kTaken = 256;
    QElapsedTimer slice;
    slice.start();
    bool more = false;
    HoldSymbolCount();
    // With 600 keys and time to spare the batches are 256, 256 and 88, and the empty fourth one
    // ends the loop. Testing "more" first avoids copying another batch once the time is up.
    for (std::vector<long> keys; !more && !(keys = updateMap.Keys(kTaken)).empty();)
        for (long hash : keys) {
            // The clock is read before each symbol, so a slice overruns by one symbol at most, and
            // the symbol it stops at keeps its place in the queue.
            if (slice.elapsed() >= kRefreshSliceMs) {
                more = true;
                break;
            }
            RefreshSymbol(uint32_t(hash));
            // The key goes only after the refresh. EvaluateSymbolAlerts does nothing while the
            // queue is empty, so removing the key first would leave the last queued symbol's
            // alerts unchecked.
            updateMap.RemoveKey(hash);
        }
    ReleaseSymbolCount();
    socket.EndBatch();
    return more;
}

// Reached from two sides: WatchSymbol, when the store refuses a name, and RefreshSymbol, when the
// feed answers that it does not know it. The watch is withdrawn in both cases if there is a link.
void CQuoteboardDoc::MarkInvalid(const QString& symbol, const std::vector<int>& rows)
{
    if (feedThreadId != 0)
        CL1DataStore::Instance().Unwatch(symbol.toStdString(), FrameHwnd());
    tables.invalidSymbols.MarkSymbolInvalid(symbol, rows);
    if (m_view)
        for (int row : rows) {
            // The cells are cleared before the annotation is shown, since the other order would
            // wipe its text again.
            m_view->ClearRowCells(row);
            m_view->ShowAnnotationRow(row, tables.annotations.GetText(row));
        }
    ShowSymbolCount();
}

// Drops the remembered values, so the next refresh formats each shown cell again, and rebuilds the
// lists of shown columns. RefreshSymbol writes to the positions stored here, so this has to run
// after a column is moved, added, removed, hidden or shown, and after a change of format that must
// reach cells whose values stay the same.
void CQuoteboardDoc::InvalidateRefreshCache()
{
    m_lastSeen.clear();
    m_shownQuoteColumns.clear();
    m_shownFundamentalColumns.clear();
    const CColumnMap& columns = tables.columns;
    for (int index = 0; index < qb::kQuoteCatalogRows; ++index) {
        // Catalogue rows count from 0 while column ids start at kFirstQuoteId. A negative position
        // means that the list lacks the column, a width of 0 that it is hidden; neither is worth
        // formatting.
        const int position = columns.GetPosition(index + qb::kFirstQuoteId);
        if (position >= 0 && columns.GetWidthAt(position) > 0)
            m_shownQuoteColumns.push_back({index, position});
    }
    for (int index = 0; index < qb::kFundamentalCatalogRows; ++index) {
        const int position = columns.GetPosition(index + qb::kFirstFundamentalId);
        if (position >= 0 && columns.GetWidthAt(position) > 0)
            m_shownFundamentalColumns.push_back({index, position});
    }
}

namespace {

// Whether a catalogue member is as it was at the last refresh, state included.
template <class Rec>
bool SameMember(const Rec& now, const Rec& before, const sColumnDef<Rec>& def)
{
    return std::visit(
        [&](auto member) -> bool {
            // A column with no member behind it counts as unchanged, so it is formatted on a
            // symbol's first refresh and not again until the cache is cleared.
            if constexpr (std::is_same_v<decltype(member), std::monostate>)
                return true;
            else
                return now.*member == before.*member;
        },
        def.member);
}

} // namespace

// Brings the rows of each symbol with this hash up to date: quote cells, fundamentals, news,
// alerts, then the formulas that depend on the symbol. Only the quote and fundamental cells are
// skipped when unchanged; the later steps run each time.
void CQuoteboardDoc::RefreshSymbol(uint32_t hash)
{
    if (!m_view)
        return;
    CL1DataStore& store = CL1DataStore::Instance();
    const CColumnMap& columns = tables.columns;
    const CSettings& settings = tables.settings;
    QString symbol;
    // The bucket is copied out first, because MarkInvalid may be called inside the loop that
    // follows.
    std::vector<QString> bucket;
    while (tables.symbols.GetNextInBucket(hash, symbol))
        bucket.push_back(symbol);
    for (const QString& s : bucket) {
        std::vector<int> rows;
        if (!tables.symbols.GetRows(hash, s, rows) || rows.empty())
            continue;
        const std::string key = s.toStdString();
        CL1SymbolRec* record = nullptr;
        // No data yet: the cells stay as they are and no m_lastSeen entry is made, so the first
        // real record is formatted in full.
        if (!store.LookupSymbol(key, record) || !record || !record->HasData())
            continue;
        const sQuoteRec& quote = record->Quote();
        if (quote.statusText.value == qb::kNotFound) {
            MarkInvalid(s, rows);
            continue;
        }
        // Members that did not change since the last refresh keep their
        // cells: only the others are formatted again.
        LastSeen& last = m_lastSeen[key];
        const bool known = last.valid;
        for (const auto& [index, position] : m_shownQuoteColumns) {
            const sQuoteColumnDef& def = ColumnCatalog[size_t(index)];
            if (known && SameMember(quote, last.quote, def))
                continue;
            const bool symbolColumn = index + qb::kFirstQuoteId == symbolId;
            // Precision and exchange formatting are set by cell, so the text is built anew for
            // each row even though the value is the same.
            for (int row : rows) {
                int state = kStateSame;
                const QString text =
                    QuoteCellText(quote, index, settings.GetPrecision(row, position), &state,
                                  settings.GetUseExchangeFormatting(row, position));
                // An empty symbol text from the record must not blank the name that the row
                // already shows.
                if (text.isEmpty() && symbolColumn)
                    continue;
                m_view->SetCellText(row, position, text, state);
            }
        }
        const sFundamentalRec& fundamentals = record->Fundamentals();
        for (const auto& [index, position] : m_shownFundamentalColumns) {
            const sFundamentalColumnDef& def = FundamentalColumnCatalog[size_t(index)];
            if (known && SameMember(fundamentals, last.fundamentals, def))
                continue;
            for (int row : rows) {
                int state = kStateSame;
                const QString text =
                    FundamentalCellText(fundamentals, index, settings.GetPrecision(row, position), &state,
                                        settings.GetUseExchangeFormatting(row, position));
                m_view->SetCellText(row, position, text, state);
            }
        }
        // Stored only after both column loops, which compare against the old values.
        last.quote = quote;
        // The copy can be skipped while no fundamental column is shown, since
        // InvalidateRefreshCache clears m_lastSeen whenever it fills that list, and no stale copy
        // is ever compared.
        if (!m_shownFundamentalColumns.empty())
            last.fundamentals = fundamentals;
        last.valid = true;
        // The story count and the latest headline, marked while unread.
        if (const CNewsMap::NEWS* entry = news.Find(s)) {
            // State 1 marks an unread headline and 2 a read one, for both news columns. A story
            // count of 0 or an empty headline leaves its cell untouched.
            const int state = entry->newHeadline ? 1 : 2;
            const int newsPosition = newsId >= 0 ? columns.GetPosition(newsId) : -1;
            if (newsPosition >= 0 && columns.GetWidthAt(newsPosition) > 0 && entry->storyCount > 0)
                for (int row : rows)
                    m_view->SetCellText(row, newsPosition, QString::number(entry->storyCount), state);
            const int headlinePosition = headlineId >= 0 ? columns.GetPosition(headlineId) : -1;
            if (headlinePosition >= 0 && columns.GetWidthAt(headlinePosition) > 0 && !entry->headline.isEmpty())
                for (int row : rows)
                    m_view->SetCellText(row, headlinePosition, entry->headline, state);
        }
        // An alert fires whether or not the list shows its column.
        if (alerts.GetAlertCount(s, CAlertsMap::kLive) > 0) {
            const int alertsPosition = alertsId >= 0 ? columns.GetPosition(alertsId) : -1;
            if (alertsPosition >= 0 && columns.GetWidthAt(alertsPosition) > 0)
                for (int row : rows)
                    m_view->SetCellText(row, alertsPosition, QStringLiteral("!"), kStateSame);
            EvaluateSymbolAlerts(s);
        }
        // Formula cells may sit in other rows than the symbol's own, so they are found through the
        // dependency map. They are worked out again without a test for change.
        const auto dependants = formulas.Dependencies().find(s);
        if (dependants != formulas.Dependencies().end()) {
            for (FormulaKey key : dependants->second) {
                const int row = FormulaKeyRow(key);
                const int column = FormulaKeyColumn(key);
                // Writing here would overwrite what the user is typing.
                if (m_view->IsEditingCell(row, column))
                    continue;
                m_view->SetCellText(row, column,
                                    formulas.GetFormulaCellText(row, column, settings.GetPrecision(row, column)),
                                    kStateSame);
            }
        }
    }
}

void CQuoteboardDoc::EvaluateSymbolAlerts(const QString& symbol)
{
    std::lock_guard lock(updateMap);
    // Alerts are checked only while something is queued. A refresh asked for directly, as
    // RefreshSymbolRows does after an alert reset, checks none when the queue is empty.
    if (updateMap.IsEmpty())
        return;
    // Column ids count from 1 here and catalogue rows from 0: id 5 reads row 4. An id outside the
    // catalogue, or an inactive feed, gives 0.
    auto value = [&](int id) {
        return feedActive && id > 0 && id <= qb::kQuoteCatalogRows ? GetQuoteValue(symbol, id - 1) : 0.0;
    };
    const double last = value(lastId), ask = value(askId), bid = value(bidId);
    const int count = alerts.GetAlertCount(symbol, CAlertsMap::kLive);
    for (int i = 0; i < count; ++i) {
        const CAlertsMap::A_INFO* alert = alerts.Alert(symbol, i, CAlertsMap::kLive);
        // A news alert's field is the News column id, beyond the catalogue.
        if (!alert || !alert->enabled || alert->field < 0 || alert->field >= qb::kQuoteCatalogRows)
            continue;
        // GetQuoteValue returns 0 for a text column, and that 0 would be compared as if it were a
        // price.
        if (!IsNumericKind(ColumnCatalog[size_t(alert->field)].kind))
            continue;
        // CheckAlert stands first in the condition so that it runs even without a view; the view
        // is needed only to mark the cells.
        if (alerts.CheckAlert(symbol, i, GetQuoteValue(symbol, alert->field), last, bid, ask)
            && m_view) {
            const int position = alertsId >= 0 ? tables.columns.GetPosition(alertsId) : -1;
            // Skips only the marking, since the alert has already been checked by now.
            if (position < 0 || tables.columns.GetWidthAt(position) <= 0)
                continue;
            std::vector<int> rows;
            tables.symbols.GetRows(CSymbolMap::Hash(symbol), symbol, rows);
            for (int row : rows) {
                m_view->ForceCellState(row, position);
                m_view->SetCellState(row, position, kStateSame);
            }
        }
    }
}

// Returns 0.0 for a row out of range, a column that is not numeric, a symbol the store does not
// have and a record without data, so a caller cannot tell these from a real zero.
double CQuoteboardDoc::GetQuoteValue(const QString& symbol, int catalogRow) const
{
    if (catalogRow < 0 || catalogRow >= qb::kQuoteCatalogRows)
        return 0.0;
    const sQuoteColumnDef& def = ColumnCatalog[size_t(catalogRow)];
    if (!IsNumericKind(def.kind))
        return 0.0;
    CL1SymbolRec* record = nullptr;
    if (!CL1DataStore::Instance().LookupSymbol(symbol.toStdString(), record) || !record || !record->HasData())
        return 0.0;
    return MemberValue(record->Quote(), def);
}

double CQuoteboardDoc::GetFundamentalValue(const QString& symbol, int catalogRow) const
{
    if (catalogRow < 0 || catalogRow >= qb::kFundamentalCatalogRows)
        return 0.0;
    CL1SymbolRec* record = nullptr;
    if (!CL1DataStore::Instance().LookupSymbol(symbol.toStdString(), record) || !record || !record->HasData())
        return 0.0;
    // There is no test of the column's kind here; MemberValue itself gives 0 for texts and dates.
    return MemberValue(record->Fundamentals(), FundamentalColumnCatalog[size_t(catalogRow)]);
}

// ids and names run in parallel and have to grow together. The ids are catalogue rows counted from
// 0, the form in which an alert's field is compared, while the name lookup needs the column id,
// which is kFirstQuoteId higher.
CQuoteboardDoc::NumericColumns CQuoteboardDoc::GetNumericColumns() const
{
    NumericColumns out;
    for (int row = 0; row < qb::kQuoteCatalogRows; ++row) {
        if (!IsNumericKind(ColumnCatalog[size_t(row)].kind))
            continue;
        out.ids.push_back(row);
        out.names << tables.columns.GetName(row + qb::kFirstQuoteId);
    }
    // News comes last and carries its column id, not a catalogue row, so the range test in
    // EvaluateSymbolAlerts passes over it.
    out.ids.push_back(qb::kNewsId);
    out.names << Text(qb::kNewsName);
    out.symbols = tables.symbols.SymbolsByHash();
    return out;
}

// Both tables are filled afresh, not resized: old states and texts are lost and each cell starts
// as kStateForce. A negative size counts as 0.
void CQuoteboardDoc::ResizeCellStates(int rows, int columns)
{
    cellStates.assign(size_t(qMax(0, rows)), size_t(qMax(0, columns)), kStateForce);
    cellTexts.assign(size_t(qMax(0, rows)), size_t(qMax(0, columns)), QString());
}

} // namespace halv
