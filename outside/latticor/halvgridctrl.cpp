/*
 * Answers cell reads in virtual mode by asking the owner through Request each time, keeping
 * nothing but the last answer and the last font's index. With the mode off, reads pass to
 * CGridCtrl. All virtual cells share one scratch object, so what GetCell returns holds only until
 * its next call.
 */
#include "outside/latticor/halvgridctrl.h"

namespace halv {

CHalvGridCtrl::CHalvGridCtrl(QWidget* parent) : CGridCtrl(parent) {}

void CHalvGridCtrl::SetVirtualMode(bool on)
{
    if (on == m_virtual)
        return;
    // The edit ends before the flag changes, so it finishes in the mode it began in.
    if (IsEditing())
        EndEditing();
    m_virtual = on;
    SetCellStorage(!on);
    Invalidate();
}

void CHalvGridCtrl::SetCallbackFunc(CellCallback callback, qintptr value)
{
    m_callback = std::move(callback);
    m_callbackValue = value;
}

GridNotifyRecord CHalvGridCtrl::Request(int row, int col)
{
    // The region's defaults are filled in first, so an owner that sets just the text still gets a
    // complete cell. The callback's result is not looked at.
    const CGridCell& def = DefaultCellFor(row, col);
    GridNotifyRecord record;
    record.code = GVN_GETDISPINFO;
    record.senderId = GetDlgCtrlID();
    record.row = row;
    record.col = col;
    GridItem& item = record.item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_BKCLR | GVIF_FGCLR | GVIF_FONT | GVIF_MARGIN | GVIF_STATE;
    item.state = IsCellFixed(row, col) ? GVIS_FIXED : 0;
    item.format = CellFormat(def, row, col);
    item.margin = CellMargin(def, row, col);
    item.font = FontAt(def.FontIndex()).font;
    if (m_callback)
        m_callback(record, m_callbackValue);
    else
        emit notify(record);
    return record;
}

CGridCell* CHalvGridCtrl::GetCell(int row, int col)
{
    if (!m_virtual)
        return CGridCtrl::GetCell(row, col);
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return nullptr;
    GridNotifyRecord record = Request(row, col);
    GridItem& item = record.item;
    m_scratch.Reset();
    m_scratch.SetText(std::move(item.text));
    m_scratch.SetBackIndex(ColourIndex(item.bkColour));
    m_scratch.SetTextIndex(ColourIndex(item.fgColour));
    // Most cells keep one font: skip the table's lookup for it.
    if (m_lastFontIndex < 0 || !(item.font == m_lastFont)) {
        m_lastFont = item.font;
        m_lastFontIndex = FontIndex(item.font);
    }
    m_scratch.SetFontIndex(m_lastFontIndex);
    m_scratch.SetFormat(item.format);
    m_scratch.SetMargin(item.margin);
    m_scratch.SetState((item.state & GVIS_READONLY) | GVIS_READONLY);
    return &m_scratch;
}

QString CHalvGridCtrl::GetItemText(int row, int col)
{
    if (!m_virtual)
        return CGridCtrl::GetItemText(row, col);
    // The same bounds as in GetCell keep the owner from being asked about cells outside the grid.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return {};
    // Reading text this way leaves the scratch cell untouched.
    return Request(row, col).item.text;
}

} // namespace halv
