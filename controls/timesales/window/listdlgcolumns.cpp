// The list's columns and cells: widths stored, fitted to the rows in view or
// widened as values grow, and each cell's text and colours as the grid asks.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/feedlinkstate.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/leadingnumber.h"

#include <QStyle>

#include <algorithm>

namespace halv::timesales {

using namespace timesales;

namespace {

QColor ToColour(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

constexpr int kCellPadding = 6;
constexpr int kMaxColumnWidth = 2000;

} // namespace

void CListDlg::ApplyColumnLayout()
{
    if (!m_grid || !m_store)
        return;
    m_store->SetTickColumnOrder(m_settings.views[CTNSSettings::TickView].ids);
    m_store->SetIntervalColumnOrder(m_settings.views[CTNSSettings::IntervalView].ids);
    m_store->SetDayColumnOrder(m_settings.views[CTNSSettings::HistoryView].ids);
    // The view follows the data type even before its first request.
    m_store->SetRequestType(std::clamp(m_settings.recentTypes[size_t(m_dataType)], 0, 9));
    const CTNSSettings::Columns& view = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))];
    const int columns = m_store->GetDisplayedColumnCount();
    m_grid->SetColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        const int width = c < view.widths.size() ? Atoi(view.widths[c]) : 0;
        m_grid->SetColumnWidth(c, width > 0 && width < kMaxColumnWidth ? width : kDefaultColumnWidth);
    }
    m_grid->Invalidate();
}

std::vector<int> CListDlg::ShownWidths() const
{
    std::vector<int> widths;
    if (m_grid)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            widths.push_back(m_grid->GetColumnWidth(c));
    return widths;
}

bool CListDlg::OnGetDispInfo(GridNotifyRecord& record) const
{
    GridItem& item = record.item;
    if (!m_store)
        return false;
    if (record.row == 0) {
        item.text = m_store->GetColumnTitle(record.col);
        item.font.setBold(true);
        item.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        return true;
    }
    // Rows past what the store holds (a filter shrank it) stay empty.
    if (record.row > m_store->GetRowCount())
        return true;
    CELL cell;
    m_store->GetCellText(record.col, record.row, cell);
    item.text = cell.text;
    item.bkColour = ToColour(cell.background);
    item.fgColour = m_thread && m_thread->LinkState().IsStale() ? FeedLinkState::StaleColor()
                                                                : ToColour(cell.textColour);
    // Texts (dates, times, names) centred, numbers to the right.
    const auto& ids = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))].ids;
    const int id = size_t(record.col) < ids.size() ? ids[size_t(record.col)] : -1;
    const bool text = id == CTNSDataStore::ColDate || id == CTNSDataStore::ColTime || id == CTNSDataStore::ColInfo ||
                      id == CTNSDataStore::ColMktCenter || id == CTNSDataStore::ColTradeConditions;
    item.format = (text ? DT_CENTER : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE;
    return true;
}

void CListDlg::AutosizeVisibleArea()
{
    // Measures the header and the rows in view only: the list may hold millions.
    const QFontMetrics normal(m_grid->font());
    QFont boldFont = m_grid->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    const auto [first, last] = m_grid->VisibleRows();
    for (int c = 0; c < m_grid->GetColumnCount(); ++c) {
        int width = bold.horizontalAdvance(m_grid->GetItemText(0, c));
        for (int r = std::max(first, 1); r >= 1 && r <= last; ++r)
            width = std::max(width, normal.horizontalAdvance(m_grid->GetItemText(r, c)));
        m_grid->SetColumnWidth(c, width + 2 * kCellPadding);
    }
    m_grid->Invalidate();
}

void CListDlg::WidenToVisibleValues()
{
    const QFont font = m_grid->font();
    const QFontMetrics normal(font);
    const auto [first, last] = m_grid->VisibleRows();
    const int rows = m_store ? m_store->GetRowCount() : 0;
    const int columns = m_grid->GetColumnCount();
    std::vector<int> widths(size_t(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = m_grid->GetColumnWidth(c);
    // At the top, with only arrivals since the last call, rows 1 to the
    // number that arrived are new (row 1 also changes in place); anything
    // else (scrolling, a filter, a new request, a column or font change)
    // measures every row in view again.
    int measureTo = last;
    if (m_grid->GetScrollPos(SB_VERT) == 0 && m_widened.store == m_store && m_widened.rows >= 0
        && rows >= m_widened.rows && m_widened.first == first && m_widened.last == last
        && m_widened.dataType == m_dataType && m_widened.filtering == m_filtering && m_widened.font == font
        && m_widened.widths == widths)
        measureTo = std::min(last, std::max(1, rows - m_widened.rows));
    bool widened = false;
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        for (int r = std::max(first, 1); r >= 1 && r <= measureTo; ++r)
            width = std::max(width, normal.horizontalAdvance(m_grid->GetItemText(r, c)));
        if (width > 0 && width + 2 * kCellPadding > widths[size_t(c)]) {
            m_grid->SetColumnWidth(c, width + 2 * kCellPadding);
            widths[size_t(c)] = m_grid->GetColumnWidth(c);
            widened = true;
        }
    }
    m_widened = {m_store, rows, first, last, m_dataType, m_filtering, font, std::move(widths)};
    if (widened)
        m_grid->Invalidate();
}

void CListDlg::OnCacheHint(int firstRow)
{
    if (!m_store || firstRow < 0)
        return;
    // Counting starts as the view leaves the top and stops when it is back:
    // a count left running would shift the rows shown at the top.
    if (firstRow < 2)
        m_store->SetViewOffset(-1);
    else if (m_store->GetViewOffset() == -1)
        m_store->SetViewOffset(0);
}

int CListDlg::ColumnsWidth() const
{
    return m_grid ? m_grid->GetVirtualWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 : 0;
}

} // namespace halv::timesales
