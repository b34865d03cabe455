// The chain window's level-1 side: the underlying's grid, its values and
// tick trend, and the level-1 link's state as the window shows it.

#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/chainvaluecheck.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/putsgrid.h"

#include "common/colorswatch.h"
#include "platform/leadingnumber.h"

#include <QLabel>

#include <algorithm>

namespace halv::optionchains {

namespace {

// The level-1 grid's labels: row, column, text.
struct Level1Label {
    int row;
    int col;
    const char* text;
};
// Each label sits in an even column and its value goes into the odd column to its right: "Last" is
// at (0, 0) and OnUnderlyingUpdate writes its value at (0, 1). ResetLevel1Values relies on this
// split when it clears odd columns only.
constexpr Level1Label kLevel1Labels[] = {
    {0, 0, "Last"}, {0, 2, "High"}, {0, 4, "Close"},        {1, 0, "Change"},     {1, 2, "Low"},
    {1, 4, "Trade Volume"}, {2, 0, "Open"}, {2, 2, "Volume"}, {2, 4, "Tick Trend"},
};

constexpr int kLevel1ValueWidth = 80;

} // namespace

void COptChainsMainDlg::SetupLevel1Grid()
{
    CGridCtrl& g = *m_level1Grid;
    g.SetRowCount(kLevel1Rows);
    g.SetColumnCount(kLevel1Columns);
    g.SetFixedRowCount(0);
    g.SetFixedColumnCount(0);
    g.SetEditable(false);
    // The labels borrow the background of the grid's default fixed cell, though the grid has no
    // fixed cells. An invalid colour falls back to the palette's button colour.
    const QColor labelBack = g.CellBackColour(*g.GetDefaultCell(true, false), 0, 0, false);
    for (const Level1Label& l : kLevel1Labels) {
        g.SetItemText(l.row, l.col, QString::fromLatin1(l.text));
        QFont bold = g.GetItemFont(l.row, l.col);
        bold.setBold(true);
        g.SetItemFont(l.row, l.col, bold);
        g.SetItemBkColour(l.row, l.col, labelBack.isValid() ? labelBack : palette().color(QPalette::Button));
    }
    // The trend cell gets its font before the columns are sized, because line widths measured in
    // another font would not fit its marks.
    QFont trend = g.GetItemFont(2, 5);
    trend.setFamily(QStringLiteral("Symbol"));
    g.SetItemFont(2, 5, trend);
    // Labels whole; values as wide as a price with its change; the trend
    // as wide as its ten marks.
    for (int c = 0; c < kLevel1Columns; ++c)
        if (c % 2 == 0)
            g.AutoSizeColumn(c);
        else
            g.SetColumnWidth(c, kLevel1ValueWidth);
    // A full trend is written only to be measured and is taken out again below. The column never
    // gets narrower than the other value columns.
    g.SetItemText(2, 5, QString(kTickTrendLength, QChar(173)));
    g.AutoSizeColumn(5);
    g.SetColumnWidth(5, std::max(kLevel1ValueWidth, g.GetColumnWidth(5)));
    g.SetItemText(2, 5, QString());
}

// m_linkTextShown remembers that the link's text has taken over the status pane. The pane is given
// back once, on the first call after the link stops being stale; further calls leave it alone.
void COptChainsMainDlg::ShowLinkState()
{
    const bool stale = m_level1Link.IsStale();
    if (stale)
        m_statusParts[1]->setText(m_level1Link.StatusText());
    else if (m_linkTextShown && m_greeks) // the pane is the greeks' again
        m_greeks->UpdateGreeksPane();
    else if (m_linkTextShown)
        m_statusParts[1]->clear();
    m_linkTextShown = stale;
    FeedLinkState::MarkStale(m_level1Grid, stale);
    FeedLinkState::MarkStale(m_callsGrid, stale);
    FeedLinkState::MarkStale(m_putsGrid, stale);
}

// Zeroing the previous values also resets the colours' baseline: ColorByDirection takes 0.0 as
// nothing to compare with, so the next symbol's first price is not coloured against the old
// symbol's last.
void COptChainsMainDlg::ResetLevel1Values()
{
    m_tickTrend.clear();
    m_prevLast = m_prevChange = m_prevTradeSize = 0.0;
    for (int row = 0; row < kLevel1Rows; ++row)
        for (int col = 1; col < kLevel1Columns; col += 2)
            m_level1Grid->SetItemText(row, col, QString());
    m_level1Grid->Invalidate();
}

void COptChainsMainDlg::OnLevel1LinkUp()
{
    m_level1Link.SetLive();
}

void COptChainsMainDlg::OnLevel1LinkDown()
{
    m_level1Link.SetDown();
}

// Commands and cursor come back, but m_lookupRequested is left as it is, so a lookup reply still
// on its way is taken.
void COptChainsMainDlg::OnSymbolNotFound()
{
    EnableCommands(true);
    UpdateToggleButtons();
    SetWaitCursor(false);
}

void COptChainsMainDlg::OnUnderlyingUpdate(int index, const QString& value)
{
    // The check comes before any write, so a refused value changes neither the cell nor the
    // previous value that the next colour is judged by.
    if (!CChainValueCheck::Accepts(CChainValueCheck::OfUpdateField(index), value)) {
        NoteRefused(index, 1); // the grid keeps the last good value
        return;
    }
    CGridCtrl& g = *m_level1Grid;
    switch (index) {
    case kFieldLast:
        g.SetItemText(0, 1, value);
        ColorByDirection(value, 0, 1, m_prevLast);
        break;
    case kFieldChange:
        g.SetItemText(1, 1, value);
        ColorByDirection(value, 1, 1, m_prevChange);
        break;
    case kFieldOpen:
        g.SetItemText(2, 1, value);
        break;
    case kFieldHigh:
        g.SetItemText(0, 3, value);
        break;
    case kFieldLow:
        g.SetItemText(1, 3, value);
        break;
    case kFieldVolume:
        g.SetItemText(2, 3, value);
        break;
    case kFieldClose:
        g.SetItemText(0, 5, value);
        break;
    case kFieldTradeSize:
        g.SetItemText(1, 5, value);
        ColorByDirection(value, 1, 5, m_prevTradeSize);
        break;
    case kFieldTick:
        // The cell itself holds the trend so far: its text is read back, extended by one mark and
        // written again.
        m_tickTrend = FormatTickTrend(value, g.GetItemText(2, 5), 2, 5);
        g.SetItemText(2, 5, m_tickTrend);
        break;
    default:
        break;
    }
}

// The new value is compared with the previous one, which is then replaced through the reference.
// With 12.25 before, "12 1/2" reads as 12.5 and gets the up colour; a following "12.5" gets the
// same colour.
void COptChainsMainDlg::ColorByDirection(const QString& value, int row, int column, double& previous)
{
    double v = 0.0;
    if (!CChainValueCheck::ReadsAsPrice(value, &v)) // "12 1/2" is 12.5
        v = Atof(value);
    const std::uint32_t colour = (v == previous || previous == 0.0) ? kLevel1Same : v > previous ? kLevel1Up : kLevel1Down;
    m_level1Grid->SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
    previous = v;
}

// The newest mark goes in front and the text is cut to kTickTrendLength, so a full trend drops its
// oldest mark. A value that is no known tick returns the trend unchanged, colour included.
QString COptChainsMainDlg::FormatTickTrend(const QString& value, const QString& current, int row, int column)
{
    QChar mark;
    std::uint32_t colour = 0;
    // Tested first, so a value that Atof reads as zero adds the unchanged mark even when its text
    // is not kTickSame.
    if (Atof(value) == 0.0 || value == QLatin1String(kTickSame)) {
        mark = QChar(183);
        colour = kLevel1Same;
    } else if (value == QLatin1String(kTickUp)) {
        mark = QChar(173);
        colour = kLevel1Up;
    } else if (value == QLatin1String(kTickDown)) {
        mark = QChar(175);
        colour = kLevel1Down;
    } else {
        return current;
    }
    // The colour belongs to the cell, not to a mark: the whole trend takes the direction of the
    // latest tick.
    m_level1Grid->SetItemFgColour(row, column, CColorSwatch::ToQColor(colour));
    return (QString(mark) + current).left(kTickTrendLength);
}

// Gives one cell the look SetupLevel1Grid gives its labels, with the same fallback colour, and
// leaves its text alone.
void COptChainsMainDlg::FormatLabelCell(int row, int column)
{
    CGridCtrl& g = *m_level1Grid;
    QFont bold = g.GetItemFont(row, column);
    bold.setWeight(QFont::Bold);
    g.SetItemFont(row, column, bold);
    const QColor back = g.CellBackColour(*g.GetDefaultCell(true, false), 0, 0, false);
    g.SetItemBkColour(row, column, back.isValid() ? back : palette().color(QPalette::Button));
}

} // namespace halv::optionchains
