/*
 * Shows the alerts of the given symbols as checkable lines and changes them through CAlertsMap
 * calls marked kEdit. The line's text is the only link from a row back to its alert: Selected()
 * takes the symbol out of it, then rebuilds that symbol's lines until one matches. Add, edit,
 * delete and enable all change the table first, then refill the list and restore a current line.
 * OK and Cancel only set the dialog's result.
 */
#include "quoteboard/app/alertsdlg.h"

#include "platform/dialogs.h"
#include "quoteboard/app/newalertdlg.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halv {

// The table is held by reference and must outlive the dialog; the ids, names and symbols are
// copied. Field ids and names pair up by position.
CAlertsDlg::CAlertsDlg(CAlertsMap& alerts, const std::vector<int>& fieldIds, const QStringList& fieldNames,
                       const QStringList& symbols, QWidget* parent)
    : QDialog(parent), m_alerts(alerts), m_fieldIds(fieldIds), m_fieldNames(fieldNames), m_symbols(symbols),
      m_list(new QListWidget(this)), m_edit(new QPushButton(QStringLiteral("&Edit..."), this)),
      m_delete(new QPushButton(QStringLiteral("&Delete"), this)),
      m_enableAll(new QPushButton(QStringLiteral("E&nable All"), this))
{
    setObjectName(QStringLiteral("symbolAlertsDialog"));
    setWindowTitle(QStringLiteral("Symbol Alerts"));
    m_list->setObjectName(QStringLiteral("273"));
    // Sorted by text, so a row number says nothing about an alert's index in the table.
    m_list->setSortingEnabled(true);
    m_list->installEventFilter(this);
    auto* add = new QPushButton(QStringLiteral("&Add..."), this);
    add->setObjectName(QStringLiteral("addAlert"));
    m_edit->setObjectName(QStringLiteral("editAlert"));
    m_delete->setObjectName(QStringLiteral("deleteAlert"));
    m_enableAll->setObjectName(QStringLiteral("enableAllAlerts"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(add, &QPushButton::clicked, this, &CAlertsDlg::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CAlertsDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CAlertsDlg::OnDelete);
    connect(m_enableAll, &QPushButton::clicked, this, &CAlertsDlg::OnEnableAll);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CAlertsDlg::OnEdit);
    // A check box sets its alert's enabled flag.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // FillList() sets flags and check states on items already in the list, which raises this
        // signal too; those must not be written back to the table.
        if (m_filling)
            return;
        // Selected() works from the current line, which need not be the one whose box changed.
        m_list->setCurrentItem(item);
        QString symbol;
        int index = -1;
        if (Selected(&symbol, &index))
            m_alerts.SetAlertEnabled(symbol, index, item->checkState() == Qt::Checked, CAlertsMap::kEdit);
    });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, m_edit, m_delete, m_enableAll})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* information = new QGroupBox(QStringLiteral("Alert information..."), this);
    information->setObjectName(QStringLiteral("alertInformation"));
    auto* informationBox = new QHBoxLayout(information);
    informationBox->addWidget(m_list, 1);
    informationBox->addLayout(side);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(information);
    resize(760, 300);

    FillList();
    Select(0);
}

// The text is also the key Selected() searches by, so the symbol must stay between the first two
// quotes. A threshold of 12.5 reads 12.500000; alerts that differ only in what the line leaves
// out, such as the sound, read the same.
QString CAlertsDlg::ItemText(const QString& symbol, const CAlertsMap::A_INFO& alert, const std::vector<int>& fieldIds,
                             const QStringList& fieldNames)
{
    QString field;
    // Stops at the shorter of the two lists. An id that is not found leaves the name empty.
    for (size_t i = 0; i < fieldIds.size() && i < size_t(fieldNames.size()); ++i)
        if (fieldIds[i] == alert.field)
            field = fieldNames[int(i)];
    if (field == qb::Text(qb::kNewsName))
        return QStringLiteral("\"%1\" when \"News\" is received").arg(symbol);
    // One arg() call fills all the places in a single pass, so a percent sign in a symbol or field
    // name is not taken for a place to fill.
    return QStringLiteral("\"%1\" when the \"%2\" is %3 %4%5")
        .arg(symbol, field, GetOperationText(alert.operation), QString::number(alert.threshold, 'f', 6),
             alert.skipZeroValues ? QStringLiteral(" (Do NOT fire alert for zero values)") : QString());
}

// Clearing loses the current line, so callers note its row or text beforehand and restore it
// afterwards.
void CAlertsDlg::FillList()
{
    m_filling = true;
    m_list->clear();
    for (const QString& symbol : m_symbols) {
        const int count = m_alerts.GetAlertCount(symbol, CAlertsMap::kEdit);
        for (int i = 0; i < count; ++i) {
            const CAlertsMap::A_INFO* a = m_alerts.Alert(symbol, i, CAlertsMap::kEdit);
            const QString text = ItemText(symbol, *a, m_fieldIds, m_fieldNames);
            // Alerts with equal text share one line, which shows the first one's enabled state; a
            // symbol given twice adds nothing either.
            if (!m_list->findItems(text, Qt::MatchExactly).isEmpty())
                continue;
            auto* item = new QListWidgetItem(text, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(a->enabled ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
    EnableButtons();
}

void CAlertsDlg::EnableButtons()
{
    const bool any = m_list->count() > 0;
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_enableAll->setEnabled(any);
}

// A row past the end becomes the last one and -1 becomes the first. An empty list returns early,
// as the bounds would be 0 and -1.
void CAlertsDlg::Select(int row)
{
    if (m_list->count() == 0)
        return;
    m_list->setCurrentRow(qBound(0, row, m_list->count() - 1));
}

// Used after an add or edit, where sorting decides the row. Without a match the current line stays
// as it is.
void CAlertsDlg::SelectText(const QString& text)
{
    const auto found = m_list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
}

// For a line starting "ABC" the quotes are at 0 and 4, so the three characters from 1 are the
// symbol. The symbol may be set even when the result is false; the index is set only on a match
// and holds until the table next changes.
bool CAlertsDlg::Selected(QString* symbol, int* index) const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return false;
    const QString text = item->text();
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (open < 0 || close < 0)
        return false;
    *symbol = text.mid(open + 1, close - open - 1);
    const int count = m_alerts.GetAlertCount(*symbol, CAlertsMap::kEdit);
    for (int i = 0; i < count; ++i)
        if (ItemText(*symbol, *m_alerts.Alert(*symbol, i, CAlertsMap::kEdit), m_fieldIds, m_fieldNames) == text) {
            *index = i;
            return true;
        }
    return false;
}

// The text is set only when the dialog is accepted, for the caller to find the new line by.
bool CAlertsDlg::RunNewAlert(const QString& symbol, const CAlertsMap::A_INFO& alert, bool hasField, QString* text)
{
    CNewAlertDlg dialog(m_symbols, m_fieldIds, m_fieldNames, symbol, alert, hasField, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return false;
    m_alerts.AddAlert(dialog.Symbol(), dialog.Alert(), CAlertsMap::kEdit);
    *text = ItemText(dialog.Symbol(), dialog.Alert(), m_fieldIds, m_fieldNames);
    return true;
}

void CAlertsDlg::OnAdd()
{
    // Starting values for the dialog; nothing enters the table unless it is accepted.
    // CAlertsNotice plays AlertSound() for a fired alert whose sound is 1.
    CAlertsMap::A_INFO fresh;
    fresh.enabled = true;
    fresh.skipZeroValues = true;
    fresh.sound = 1;
    QString text;
    if (!RunNewAlert(QString(), fresh, false, &text))
        return;
    FillList();
    SelectText(text);
}

void CAlertsDlg::OnEdit()
{
    QString symbol;
    int index = -1;
    if (!Selected(&symbol, &index))
        return;
    // A copy, so the dialog does not depend on the table's own record.
    const CAlertsMap::A_INFO old = *m_alerts.Alert(symbol, index, CAlertsMap::kEdit);
    CNewAlertDlg dialog(m_symbols, m_fieldIds, m_fieldNames, symbol, old, true, this);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    // An edit is a removal and an add, because the dialog may return another symbol. Until it is
    // accepted the table is unchanged.
    m_alerts.RemoveAlert(symbol, index, CAlertsMap::kEdit);
    m_alerts.AddAlert(dialog.Symbol(), dialog.Alert(), CAlertsMap::kEdit);
    FillList();
    SelectText(ItemText(dialog.Symbol(), dialog.Alert(), m_fieldIds, m_fieldNames));
}

void CAlertsDlg::OnDelete()
{
    QString symbol;
    int index = -1;
    if (!Selected(&symbol, &index))
        return;
    // Read before the refill clears it. Deleting row 4 of five lines then selects row 3, the new
    // last one.
    const int row = m_list->currentRow();
    m_alerts.RemoveAlert(symbol, index, CAlertsMap::kEdit);
    FillList();
    Select(row);
}

// Goes through the table and not the check boxes, so alerts that share a line are all enabled. The
// flag is not part of the text, so the order stays and the old row is the same line again.
void CAlertsDlg::OnEnableAll()
{
    const int row = m_list->currentRow();
    for (const QString& symbol : m_symbols)
        for (int i = 0; i < m_alerts.GetAlertCount(symbol, CAlertsMap::kEdit); ++i)
            m_alerts.SetAlertEnabled(symbol, i, true, CAlertsMap::kEdit);
    FillList();
    Select(row);
}

bool CAlertsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only a single ASCII letter is handled here; other keys go on to the list.
        if (typed.size() == 1 && typed[0].isLetter() && typed[0].unicode() < 0x80) {
            const int n = m_list->count();
            const QString prefix = QLatin1Char('"') + typed;
            for (int step = 1; step <= n; ++step) {
                // Starts below the current line and wraps: with five lines and row 3 current it
                // tries 4, 0, 1, 2, 3. With no current line, -1, it starts at 0. An empty list
                // never gets here, so there is no division by zero.
                const int row = (m_list->currentRow() + step) % n;
                if (m_list->item(row)->text().startsWith(prefix, Qt::CaseInsensitive)) {
                    m_list->setCurrentRow(row);
                    break;
                }
            }
            // Taken even without a match, so that the list's own key search does not run as well;
            // its lines all begin with a quote, not a letter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace halv
