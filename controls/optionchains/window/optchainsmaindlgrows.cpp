// The chain window's option rows: update and fundamental lines into the
// grids, hidden zero-volume rows, days to expiry, sorting, and the greeks
// the rows ask of CChainGreeks.

#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/chainvaluecheck.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"

#include "common/colorswatch.h"
#include "common/splitcommalist.h"
#include "outside/corewell/corewell.h"
#include "platform/leadingnumber.h"
#include "feedwire/exchangetime.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace halv::optionchains {

namespace {

// Prices as the display mode writes them: 0 by the feed's display code,
// 1 as decimals (Change with its sign), anything else as they came.
void convertPrice(QString& field, int mode, int code, bool isChange)
{
    if (mode == 0) {
        // "12 1/2" is 12.5, not the 12 it starts with.
        double value = 0.0;
        if (!CChainValueCheck::ReadsAsPrice(field, &value))
            value = Atof(field);
        field = Corewell::FormatPrice(value, code);
    } else if (mode == 1) {
        const CPriceText price(field);
        field = price.FormatDecimal();
        if (isChange && price.HasValue() && price.Value() > 0)
            field.prepend(u'+');
    }
}

// The fields an update line brings to a row: the last one used, and one.
constexpr int kShownFields = kFieldPrevVolume + 1;
static_assert(kFieldDaysToExpiration < kShownFields && kFieldTradeDate < kShownFields);

// True when text is number as QString::number writes it.
bool isNumberText(const QString& text, int number)
{
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return text == QLatin1String(digits, end - digits);
}

// A price in the decimals' form (CPriceText::IsDecimalForm) above zero.
bool isPositiveDecimal(QStringView text)
{
    if (text.startsWith(u'-'))
        return false;
    for (QChar c : text)
        if (c != u'0' && c != u'.')
            return true;
    return false;
}

} // namespace

void COptChainsMainDlg::ColorCellBySign(CGridCtrl& grid, int column, int row, const QString& text)
{
    if (text.isEmpty())
        return;
    const CPriceText price(text);
    if (!price.HasValue())
        return;
    const std::uint32_t colour = price.Value() > 0   ? m_settings.upTickColor
                                 : price.Value() < 0 ? m_settings.downTickColor
                                                     : m_settings.unchangedColor;
    grid.SetItemBkColour(row, column, CColorSwatch::ToQColor(m_settings.gridBackColor));
    grid.SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
}

bool COptChainsMainDlg::CellTextChanged(CGridCtrl& grid, int column, int row, QString& text)
{
    QStringView view(text);
    const bool changed = CellTextChanged(grid, column, row, view);
    text.truncate(view.size());
    return changed;
}

bool COptChainsMainDlg::CellTextChanged(CGridCtrl& grid, int column, int row, QStringView& text)
{
    // Read without writing: the cell's text is compared where it lies.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.isEmpty())
        return false;
    const CGridCell* cell = grid.FindCell(row, column);
    return !cell || text != cell->GetText();
}

void COptChainsMainDlg::CalculateRowGreeks(CGridCtrl& grid, std::array<int, kCatalogueCount> positions, int row,
                                           const QHash<QString, QString>& rowMap, int optionType, int columnCount)
{
    m_greeks->CalculateRowGreeks(grid, positions, row, rowMap, optionType, columnCount);
}

void COptChainsMainDlg::RecalculateGridGreeks(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                              const QHash<QString, QString>& rowMap, int gridKind)
{
    m_greeks->RecalculateGridGreeks(grid, positions, rowMap, gridKind);
}

void COptChainsMainDlg::UpdateStatusText(const QString& text)
{
    m_greeks->UpdateStatusText(text);
}

void COptChainsMainDlg::NoteRefused(int field, int count)
{
    // A feed that sends such values sends many: the first is said at once,
    // the rest as a count at most once a minute.
    m_refusedValues += count;
    if (m_refusedLogAge.isValid() && m_refusedLogAge.elapsed() < kRefusedLogMs)
        return;
    qCWarning(lcOptionChains) << "values that are no number, or out of range, refused:" << m_refusedValues
                              << "(the last in field" << field << "), the cells keep their last good values";
    m_refusedValues = 0;
    m_refusedLogAge.start();
}

int COptChainsMainDlg::ShownRowCount(const CGridCtrl& grid)
{
    int shown = 0;
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        if (grid.GetRowHeight(row) > 0)
            ++shown;
    return shown;
}

void COptChainsMainDlg::RefreshCounts(bool always)
{
    // Both count texts end as the alert one does; other texts stay.
    static const QString kCountsEnd = [] {
        const QString format = QString::fromLatin1(kAlertStatusFormat);
        return format.mid(format.lastIndexOf(QLatin1String("%d")) + 2);
    }();
    if (always || m_statusParts[0]->text().endsWith(kCountsEnd))
        UpdateStatusText(QString());
}

void COptChainsMainDlg::OnRecalculateGreeks()
{
    m_greeks->OnRecalculateGreeks();
}

CGreeksCalcDlg* COptChainsMainDlg::OnDisplayGreeksCalculator()
{
    const bool calls = m_commands->MenuOnCalls();
    if (!calls && !m_commands->MenuOnPuts())
        return nullptr;
    CGridCtrl& grid = calls ? static_cast<CGridCtrl&>(*m_callsGrid) : static_cast<CGridCtrl&>(*m_putsGrid);
    return ShowGreeksCalculator(grid, m_columnPositions, m_commands->MenuRow(), calls ? 0 : 1);
}

CGreeksCalcDlg* COptChainsMainDlg::ShowGreeksCalculator(CGridCtrl& grid,
                                                        const std::array<int, kCatalogueCount>& positions, int row,
                                                        int put)
{
    return m_greeks->ShowGreeksCalculator(grid, positions, row, put);
}

void COptChainsMainDlg::ArmSortTimer()
{
    // The burst of fundamental lines after a reply puts the sort back, but
    // never further than the cap from its first change.
    if (!m_sortPending)
        m_sortArmed.start();
    m_sortPending = 1;
    const qint64 left = kSortDelayCap - m_sortArmed.elapsed();
    m_sortTimer->start(int(std::clamp<qint64>(left, 0, kSortDelay)));
}

QHash<int, bool>& COptChainsMainDlg::PendingHeights(const COptionChainsGrid& grid)
{
    return &grid == m_callsGrid ? m_callsPendingHidden : m_putsPendingHidden;
}

void COptChainsMainDlg::QueueRowHeight(COptionChainsGrid& grid, int row, bool hide)
{
    // A row's height moves every row under it: done line by line, each
    // change would cost as much as the whole chain. They are kept and made
    // together once the lines at hand are in.
    QHash<int, bool>& pending = PendingHeights(grid);
    const auto it = pending.constFind(row);
    const bool hidden = it != pending.cend() ? *it : grid.GetRowHeight(row) == 0;
    if (hidden == hide)
        return;
    pending.insert(row, hide);
    if (!m_rowHeightsTimer->isActive())
        m_rowHeightsTimer->start();
}

void COptChainsMainDlg::ApplyRowHeights()
{
    m_rowHeightsTimer->stop();
    bool changed = false;
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        QHash<int, bool>& pending = PendingHeights(*grid);
        if (pending.isEmpty())
            continue;
        grid->SetRedraw(false);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it.key() < grid->GetFixedRowCount() || it.key() >= grid->GetRowCount())
                continue;
            if (it.value())
                grid->HideRow(it.key());
            else
                grid->ShowRow(it.key());
        }
        pending.clear();
        grid->SetRedraw(true);
        changed = true;
    }
    if (changed)
        RefreshCounts(false);
}

void COptChainsMainDlg::ForgetRowHeights()
{
    m_rowHeightsTimer->stop();
    m_callsPendingHidden.clear();
    m_putsPendingHidden.clear();
}

bool COptChainsMainDlg::IsSortTimerActive() const
{
    return m_sortTimer->isActive();
}

bool COptChainsMainDlg::IsShown(int field) const
{
    return ColumnOf(field) < m_settings.numVisibleColumns;
}

void COptChainsMainDlg::OnOptionUpdate(const QString& line)
{
    // Views into the line: only what a cell takes is copied.
    SplitCommaList(QStringView(line), m_fields);
    if (m_fields.size() < 2)
        return;
    const QStringView type = m_fields[0];
    if (type != QLatin1String("F")) {
        // What is no number is emptied: its cell keeps the last good value.
        const CChainValueCheck::Refused refused = CChainValueCheck::Clean(m_fields, &CChainValueCheck::OfUpdateField);
        if (refused.count > 0)
            NoteRefused(refused.field, refused.count);
    }
    const QString symbol = m_fields[kFieldSymbol].toString();
    const bool underlying = symbol == m_currentSymbol;
    if (type == QLatin1String("P")) {
        EnableCommands(true);
        // A quote of the underlying comes before the chain it asked for.
        if (!m_lookupRequested)
            SetWaitCursor(false);
        if (underlying && m_fields.size() > kFieldLast && !m_fields[kFieldLast].isEmpty())
            m_underlyingPrice.Parse(m_fields[kFieldLast]);
    } else if (type == QLatin1String("F")) {
        QString rowText;
        if (const auto it = m_putsRows.constFind(symbol); it != m_putsRows.cend() && m_settings.displayPutsGrid) {
            rowText = *it;
            ApplyFundamentalLine(*m_putsGrid, rowText, line);
        }
        if (const auto it = m_callsRows.constFind(symbol); it != m_callsRows.cend() && m_settings.displayCallsGrid) {
            rowText = *it;
            ApplyFundamentalLine(*m_callsGrid, rowText, line);
        }
        if (underlying)
            ApplyFundamentalLine(*m_callsGrid, rowText, line);
        return;
    } else if (type == QLatin1String("Q")) {
        if (underlying && m_fields.size() > kFieldTick
            && (m_fields[kFieldTick] == QLatin1String(kTickUp) || m_fields[kFieldTick] == QLatin1String(kTickDown))
            && !m_fields[kFieldLast].isEmpty())
            m_underlyingPrice.Parse(m_fields[kFieldLast]);
    }
    if (m_criteria.securityType == QLatin1String(kEquityOptions) && underlying)
        return;
    if (m_settings.displayCallsGrid)
        if (const auto it = m_callsRows.constFind(symbol); it != m_callsRows.cend())
            ApplyOptionUpdate(*m_callsGrid, *it, symbol, m_callsRows, m_settings.displayZeroVolCalls, m_callsInfo);
    if (m_settings.displayPutsGrid)
        if (const auto it = m_putsRows.constFind(symbol); it != m_putsRows.cend())
            ApplyOptionUpdate(*m_putsGrid, *it, symbol, m_putsRows, m_settings.displayZeroVolPuts, m_putsInfo);
    // Update lines leave the sort timer alone: they never stop while the
    // market streams, so greeks waiting for a quiet moment would never come.
}

void COptChainsMainDlg::ApplyOptionUpdate(COptionChainsGrid& grid, QString rowText, const QString& symbol,
                                          RowMap& rowMap, bool showZeroVolume, InfoMap& infoMap)
{
    // A short line is taken as far as it goes; what it lacks stays.
    const std::vector<QStringView>& fields = m_fields;
    const int count = int(std::min<std::size_t>(fields.size(), kShownFields));
    const auto has = [count](int field) { return field < count; };
    const qsizetype comma = rowText.indexOf(u',');
    const int row = Atoi(comma < 0 ? QStringView(rowText) : QStringView(rowText).left(comma));
    // The map keeps the bare number; most entries hold it already.
    const bool bare = comma < 0 && isNumberText(rowText, row);
    if (!bare)
        rowText = QString::number(row);
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount())
        return; // a row map that no longer fits its grid
    int code = 0;
    if (has(kFieldDisplayCode) && !fields[kFieldDisplayCode].isEmpty()) {
        code = Atoi(fields[kFieldDisplayCode]);
        infoMap.insert(symbol, SymbolInfo{rowText, code});
    } else if (const auto it = infoMap.constFind(symbol); it != infoMap.cend()) {
        code = it->displayCode;
    }
    if (!bare)
        rowMap.insert(symbol, rowText);

    // What each field shows: its piece of the line, or a text made here
    // (a converted price, the days to expiry) that the cell can share.
    std::array<QStringView, kShownFields> shown{};
    std::array<QString, kShownFields> made;
    std::copy_n(fields.begin(), count, shown.begin());

    const int mode = m_settings.displayDecimal;
    if (mode == 0 || mode == 1) {
        if (m_priceCacheMode != mode) {
            m_priceCache.clear();
            m_priceCacheMode = mode;
        }
        for (int field : {kFieldChange, kFieldLast, kFieldAsk, kFieldBid, kFieldHigh, kFieldLow, kFieldOpen,
                          kFieldClose, kFieldSettle}) {
            if (!has(field))
                continue;
            const QStringView text = shown[size_t(field)];
            const bool isChange = field == kFieldChange;
            if (text.isEmpty() || (isChange && text.contains(QLatin1String(kUnchanged))))
                continue;
            QString& out = made[size_t(field)];
            if (mode == 1 && CPriceText::IsDecimalForm(text)) {
                // Already as the decimals show it; a rise only gains its sign.
                if (!isChange || !isPositiveDecimal(text))
                    continue;
                out.reserve(text.size() + 1);
                out.append(u'+').append(text);
            } else {
                // Prices repeat: each text is converted once per code.
                const PriceKey key{text.toString(), code * 2 + (isChange ? 1 : 0)};
                if (const auto it = m_priceCache.constFind(key); it != m_priceCache.cend()) {
                    out = *it;
                } else {
                    out = key.first;
                    convertPrice(out, mode, code, isChange);
                    if (m_priceCache.size() >= kPriceCacheSize)
                        m_priceCache.clear();
                    m_priceCache.insert(key, out);
                }
            }
            shown[size_t(field)] = out;
        }
    }

    const auto write = [&](int position, int field, bool tickColour = false) {
        if (!has(field) || !IsShown(position))
            return false;
        const int col = ColumnOf(position);
        QStringView text = shown[size_t(field)];
        if (!CellTextChanged(grid, col, row, text))
            return false;
        if (tickColour)
            SetCellWithTickColor(grid, col, row, text);
        // A text made here goes to the cell whole; a piece of the line is copied.
        const QString& whole = made[size_t(field)];
        grid.SetItemText(row, col, text.size() == whole.size() ? whole : text.toString());
        grid.RedrawCell(row, col);
        return true;
    };
    write(kPosTradeTime, kFieldTradeTime);
    if (write(kPosLast, kFieldLast, true))
        m_greeks->LastChanged(grid, m_columnPositions, row, rowMap, &grid == m_callsGrid ? kCallKind : kPutKind);
    write(kPosTickVol, kFieldTradeSize);
    write(kPosChange, kFieldChange, true);
    write(kPosVolume, kFieldVolume);
    write(kPosAsk, kFieldAsk);
    write(kPosBid, kFieldBid);
    write(kPosHigh, kFieldHigh);
    write(kPosLow, kFieldLow);
    write(kPosOpen, kFieldOpen);
    write(kPosClose, kFieldClose);
    if (has(kFieldDaysToExpiration)) {
        made[kFieldDaysToExpiration] = DaysToExpirationText(grid, m_columnPositions, row);
        shown[kFieldDaysToExpiration] = made[kFieldDaysToExpiration];
        write(kPosDaysToExp, kFieldDaysToExpiration);
    }
    write(kPosOpenInt, kFieldOpenInterest);
    write(kPosTradeDate, kFieldTradeDate);
    write(kPosSettle, kFieldSettle);
    write(kPosPrevVol, kFieldPrevVolume);
    write(kPosAskSize, kFieldAskSize);
    write(kPosBidSize, kFieldBidSize);

    if (!showZeroVolume && has(kFieldVolume) && !fields[kFieldVolume].isEmpty())
        QueueRowHeight(grid, row, Atoi(fields[kFieldVolume]) == 0);
    CheckAlerts(symbol);
}

void COptChainsMainDlg::ApplyFundamentalLine(COptionChainsGrid& grid, const QString& rowText, const QString& line)
{
    QStringList fields;
    SplitCommaList(line, fields);
    const int count = int(fields.size());
    for (int f = 1; f < count; ++f)
        if (!CChainValueCheck::Accepts(CChainValueCheck::OfFundamentalField(f), fields[f])) {
            NoteRefused(f, 1);
            fields[f].clear();
        }
    if (rowText.isEmpty()) {
        if (m_criteria.securityType == QLatin1String(kEquityOptions) && count > kFieldHistoricalVolatility
            && fields[kFieldSymbol] == m_currentSymbol && !fields[kFieldHistoricalVolatility].isEmpty()) {
            m_historicalVolatilityText = fields[kFieldHistoricalVolatility];
            m_settingBar->HistoricalVolatility()->setText(m_historicalVolatilityText);
            m_settings.greeksHistoricalVolatility = Atof(m_historicalVolatilityText);
            // The pane names the volatility the greeks now use.
            m_greeks->UpdateGreeksPane();
        }
        return;
    }
    const int row = Atoi(rowText.section(u',', 0, 0));
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount())
        return;
    const auto write = [&](int position, int field, QString text) {
        if (field >= count || !IsShown(position))
            return;
        const int col = ColumnOf(position);
        if (!CellTextChanged(grid, col, row, text))
            return;
        grid.SetItemText(row, col, text);
        grid.RedrawCell(row, col);
        ArmSortTimer();
    };
    if (count > kFieldExpiration)
        write(kPosExpDate, kFieldExpiration, fields[kFieldExpiration]);
    if (count > kFieldStrike)
        write(kPosStrike, kFieldStrike, fields[kFieldStrike]);
    if (count > kFieldMultipleDeliverable && !fields[kFieldMultipleDeliverable].isEmpty())
        write(kPosMultipleDeliverable, kFieldMultipleDeliverable,
              QString::fromLatin1(fields[kFieldMultipleDeliverable] == QLatin1String("0") ? kNo : kYes));
    if (count > kFieldMultiplier)
        write(kPosPremiumMultiplier, kFieldMultiplier, fields[kFieldMultiplier]);
}

void COptChainsMainDlg::SetCellWithTickColor(CGridCtrl& grid, int column, int row, QStringView text)
{
    const CGridCell* cell = grid.FindCell(row, column);
    if (!cell || cell->GetText().isEmpty() || text.isEmpty())
        return;
    const QString& old = cell->GetText();
    // A signed change reads as its number.
    const auto value = [](QStringView t) { return CPriceText(t.startsWith(u'+') ? t.mid(1) : t).Value(); };
    const double before = value(old);
    const double after = value(text);
    if (std::isnan(before) || std::isnan(after))
        return;
    const std::uint32_t colour = after > before   ? m_settings.upTickColor
                                 : after < before ? m_settings.downTickColor
                                                  : m_settings.gridForeColor;
    grid.SetItemBkColour(row, column, CColorSwatch::ToQColor(m_settings.gridBackColor));
    grid.SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
}

int COptChainsMainDlg::DaysToExpiration(CGridCtrl& grid, const std::array<int, kCatalogueCount>& positions,
                                        int row) const
{
    return ExpiryDaysOf(grid, positions, row).days;
}

const QString& COptChainsMainDlg::DaysToExpirationText(CGridCtrl& grid,
                                                       const std::array<int, kCatalogueCount>& positions,
                                                       int row) const
{
    return ExpiryDaysOf(grid, positions, row).text;
}

const COptChainsMainDlg::ExpiryDays& COptChainsMainDlg::ExpiryDaysOf(CGridCtrl& grid,
                                                                    const std::array<int, kCatalogueCount>& positions,
                                                                    int row) const
{
    // The exchange's clock is read once a second and each expiry counted
    // once then: reading it for every line would cost more than the line.
    if (!m_nowAge.isValid() || m_nowAge.elapsed() >= kClockRefreshMs) {
        m_now = ExchangeTime::Now();
        m_nowAge.start();
        m_daysByExpiry.clear();
    }
    const QString expiry = grid.GetItemText(row, positions[kPosExpDate]);
    if (const auto it = m_daysByExpiry.constFind(expiry); it != m_daysByExpiry.cend())
        return *it;
    ExpiryDays counted;
    counted.days = DaysToExpiration(expiry, m_now);
    counted.text = counted.days < 0 ? QString::fromLatin1(kNotAvailable) : QString::number(counted.days);
    if (m_daysByExpiry.size() >= kPriceCacheSize) {
        m_uncachedDays = counted;
        return m_uncachedDays;
    }
    return *m_daysByExpiry.insert(expiry, counted);
}

int COptChainsMainDlg::DaysToExpiration(const QString& expiration, const QDateTime& now)
{
    if (expiration.size() < 5)
        return -1;
    const int month = Atoi(QStringView(expiration).mid(0, 2));
    const int day = Atoi(QStringView(expiration).mid(3, 2));
    const int yy = Atoi(QStringView(expiration).right(2));
    const QDate date(yy < 90 ? 2000 + yy : 1900 + yy, month, day);
    if (!date.isValid())
        return -1; // no day to count to
    const QDateTime expiry(date, QTime(0, 0));
    double span = double(now.msecsTo(expiry)) / 86400000.0;
    span += span >= 0 ? 0.5 / 86400.0 : -0.5 / 86400.0;
    return int(std::trunc(span)) + 1;
}

void COptChainsMainDlg::SortCallsGrid(const QStringList& columns, const QStringList& orders)
{
    SortGrid(*m_callsGrid, m_callsRows, columns, orders);
}

void COptChainsMainDlg::SortPutsGrid(const QStringList& columns, const QStringList& orders)
{
    SortGrid(*m_putsGrid, m_putsRows, columns, orders);
}

void COptChainsMainDlg::SortGrid(COptionChainsGrid& grid, RowMap& rows, const QStringList& columns,
                                 const QStringList& orders)
{
    if (columns.isEmpty())
        return;
    ApplyRowHeights(); // the rows they name are about to move
    grid.SortColumn(columns, orders);
    // Rows moved: their symbols must find them again.
    const int col = ColumnOf(kPosSymbol);
    for (int row = 1; row < grid.GetRowCount(); ++row)
        rows.insert(grid.GetItemText(row, col), QString::number(row));
    grid.Invalidate();
}

} // namespace halv::optionchains
