/*
 * Keeps one page's copy of the scan settings in step with the document. Each setter stores its
 * value in the page, passes it to the document and, if told to send, goes on to ApplySettings,
 * which brings the whole set into line before the request. Without a document the setters change
 * nothing, not even the page's copy, so SetDocument has to come first. The column calls go to the
 * grid and do nothing without one.
 */
#include "scanner/frame/settingsdialog.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/gridview.h"

#include <QComboBox>
#include <algorithm>

namespace halv::scan {

CSettingsDialog::CSettingsDialog(QWidget* parent)
    : QWidget(parent), m_rowCount(kDefaultPageRowCount), m_exchangeMask(kDefaultPageExchange)
{
}

void CSettingsDialog::SetExchange(int mask, bool send)
{
    if (!m_pDoc)
        return;
    m_exchangeMask = mask;
    m_pDoc->SetExchangeMask(mask);
    if (send)
        ApplySettings();
}

void CSettingsDialog::SetScanField(int code, bool send)
{
    if (!m_pDoc)
        return;
    m_scanFieldCode = code;
    m_pDoc->SetScanFieldCode(code);
    if (send)
        ApplySettings();
}

void CSettingsDialog::SetDirection(int direction, bool send)
{
    if (!m_pDoc)
        return;
    m_direction = direction;
    m_pDoc->SetDirection(direction);
    if (send)
        ApplySettings();
}

bool CSettingsDialog::SetRowCount(int rows, bool send)
{
    // The cast turns a negative count into a huge one, so -1 fails the same test as a count above
    // the limit; 0 passes.
    if (unsigned(rows) > unsigned(kMaxRowCount) || !m_pDoc)
        return false;
    m_rowCount = rows;
    m_pDoc->SetRowCount(rows);
    if (send)
        ApplySettings();
    return true;
}

bool CSettingsDialog::SetCriteria(const QString& text, bool send)
{
    if (text.isEmpty() || !m_pDoc)
        return false;
    m_criteria = text;
    m_pDoc->SetCriteria(text);
    if (send)
        ApplySettings();
    return true;
}

void CSettingsDialog::ApplySettings()
{
    if (!m_pDoc)
        return;
    // The pages share one document, so it may hold another page's values by now. Only what differs
    // is written, and the request then carries this page's settings.
    if (m_pDoc->RowCount() != m_rowCount)
        m_pDoc->SetRowCount(m_rowCount);
    if (m_pDoc->ScanFieldCode() != m_scanFieldCode)
        m_pDoc->SetScanFieldCode(m_scanFieldCode);
    if (m_pDoc->Direction() != m_direction)
        m_pDoc->SetDirection(m_direction);
    if (m_pDoc->ExchangeMask() != m_exchangeMask)
        m_pDoc->SetExchangeMask(m_exchangeMask);
    if (m_pDoc->Criteria() != m_criteria)
        m_pDoc->SetCriteria(m_criteria);
    m_pDoc->SendScanRequest();
}

bool CSettingsDialog::IsColumnDisplayed(int column) const
{
    if (!m_pGridView)
        return false;
    const auto& shown = m_pGridView->DisplayedColumns();
    return std::find(shown.begin(), shown.end(), column) != shown.end();
}

void CSettingsDialog::AddColumn(int column)
{
    if (m_pGridView)
        m_pGridView->AddDisplayedColumn(column);
}

void CSettingsDialog::RemoveColumn(int column)
{
    if (m_pGridView)
        m_pGridView->RemoveDisplayedColumn(column);
}

bool CSettingsDialog::IsComboSelection(const QComboBox* list, const QString& label)
{
    return list->currentIndex() == list->findText(label);
}

bool CSettingsDialog::ComboHasString(const QComboBox* list, const QString& label)
{
    return list->findText(label) >= 0;
}

QString CSettingsDialog::GetComboSelText(const QComboBox* list)
{
    // An editable list can show typed text with no entry selected; the index is -1 then and the
    // result is empty.
    return list->currentIndex() < 0 ? QString() : list->currentText();
}

void CSettingsDialog::SaveOnClose()
{
    if (m_pDoc && m_pDoc->IsLevel1Ready())
        SaveSettings();
}

} // namespace halv::scan
