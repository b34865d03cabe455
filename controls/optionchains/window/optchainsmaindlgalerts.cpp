// The chain window's alerts: the current underlying's alerts checked on
// every option line, their notices, and the alert list.

#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/alertcheck.h"
#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/alertstore.h"
#include "controls/optionchains/engine/chainfilter.h"
#include "controls/optionchains/window/alertlistdlg.h"
#include "controls/optionchains/window/alerttriggereddlg.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/putsgrid.h"

#include "platform/dialogs.h"
#include "platform/leadingnumber.h"
#include "platform/soundplayer.h"

#include <QLabel>

#include <algorithm>
#include <optional>

namespace halv::optionchains {

// Runs the alerts of the current underlying from check to notice to storage. Each option line
// passes through a check of the records in m_alerts; a fired record opens a notice, has its first
// character set to N and is saved at once. The notice can later send a flag back, which is written
// into the matching records. The list dialog replaces the whole set by saving and then loading it
// again. Records are stored under the upper-case symbol, and m_enabledAlerts holds the count shown
// in the status pane.
bool COptChainsMainDlg::CompareCell(const QString& cellText, const QString& columnName, const QString& op,
                                    const QString& value)
{
    return CChainFilter::CompareCell(cellText, columnName, op, value);
}

int COptChainsMainDlg::getDataType(const QString& columnName)
{
    return CChainFilter::getDataType(columnName);
}

void COptChainsMainDlg::CheckAlerts(const QString& symbol)
{
    if (m_alerts.isEmpty())
        return;
    // Looks up a cell for the check. No value means the option has no row in that grid; an empty
    // string means the row exists but the column is not in the grid.
    const auto cell = [this](QChar grid, const QString& option, const QString& column) -> std::optional<QString> {
        COptionChainsGrid& g = grid == u'C' ? static_cast<COptionChainsGrid&>(*m_callsGrid) : *m_putsGrid;
        const RowMap& rows = grid == u'C' ? m_callsRows : m_putsRows;
        const auto it = rows.constFind(option);
        if (it == rows.cend())
            return std::nullopt;
        const int col = CChainCommands::FindGridColumn(g, column);
        // The row maps keep row numbers as text, hence the conversion.
        return col < 0 ? QString() : g.GetItemText(Atoi(*it), col);
    };
    const CAlertCheck::Result result = CAlertCheck::Check(m_alerts, symbol, m_alertPositions, cell);
    if (!result.status.isEmpty())
        m_statusParts[0]->setText(result.status);
    // Shared by the notices of one check, so that they step away from each other; the next check
    // starts again at 0.
    int cascade = 0;
    // The fired indexes stay valid through the loop because FireAlert changes a record's flag but
    // not the number or order of records.
    for (const int index : result.fired)
        FireAlert(index, cascade);
}

void COptChainsMainDlg::FireAlert(int index, int& cascade)
{
    auto* notice = new CAlertTriggeredDlg(this, m_alerts[index]);
    connect(notice, &CAlertTriggeredDlg::alertReset, this, &COptChainsMainDlg::OnAlertReset);
    cascade += kAlertCascadeStep;
    if (cascade >= kAlertCascadeWrap)
        cascade = 0;
    notice->move(mapToGlobal(QPoint(0, 0)) + QPoint(cascade, cascade));
    notice->show();
    // Disarmed after the notice was built from the record, so the notice and the list may differ
    // in this first character. OnAlertReset therefore compares from the second one.
    m_alerts[index][0] = u'N';
    SaveAlerts(m_alerts);
    if (m_settings.playAlertSound)
        SoundPlayer::instance().play(QString::fromLatin1(kAlertSoundFile), SoundPlay::NoWait);
}

void COptChainsMainDlg::LoadAlerts(const QString& symbol)
{
    // Zeroed first, so an empty symbol shows no enabled alerts; m_alerts is left as it was in that
    // case.
    m_enabledAlerts = 0;
    if (!symbol.isEmpty()) {
        const CAlertStore::Loaded loaded = CAlertStore::Load(symbol.toUpper());
        m_alerts = loaded.records;
        m_enabledAlerts = loaded.enabled;
    }
    ShowAlertStatus();
}

void COptChainsMainDlg::ShowAlertStatus()
{
    m_statusParts[0]->setText(QString::asprintf(kAlertStatusFormat, ShownRowCount(*m_callsGrid),
                                                ShownRowCount(*m_putsGrid), m_enabledAlerts));
}

void COptChainsMainDlg::SaveAlerts(const QStringList& records)
{
    CAlertStore::SaveRecords(m_currentSymbol.toUpper(), records);
}

void COptChainsMainDlg::StoreAlertList(const QStringList& records)
{
    // Empties the list even when there is no current symbol, where LoadAlerts would keep it. For
    // this reason records must not be a reference to m_alerts itself.
    m_alerts.clear();
    CAlertStore::SaveCount(m_currentSymbol.toUpper(), int(records.size()));
    SaveAlerts(records);
    LoadAlerts(m_currentSymbol);
}

void COptChainsMainDlg::OnAlertReset(QChar flag, const QString& record)
{
    if (m_busy)
        return;
    // Counted afresh after the flags are set: with Yabc and Nabc in the list, a reset of Yabc with
    // flag Y matches both and gives 2.
    m_enabledAlerts = 0;
    for (QString& alert : m_alerts) {
        if (!alert.isEmpty() && QStringView(alert).mid(1) == QStringView(record).mid(1))
            alert[0] = flag;
        if (alert.startsWith(u'Y'))
            ++m_enabledAlerts;
    }
    ShowAlertStatus();
    SaveAlerts(m_alerts);
}

void COptChainsMainDlg::OnAlerts()
{
    QStringList options;
    const int symbolColumn = ColumnOf(kPosSymbol);
    // Data rows start at 1. The prefix keeps calls and puts apart in the one list the dialog gets.
    for (int row = 1; row < m_callsGrid->GetRowCount(); ++row)
        options << QLatin1String(kAlertCallPrefix) + m_callsGrid->GetItemText(row, symbolColumn);
    for (int row = 1; row < m_putsGrid->GetRowCount(); ++row)
        options << QLatin1String(kAlertPutPrefix) + m_putsGrid->GetItemText(row, symbolColumn);
    QStringList columns;
    for (const QString& name : m_settings.columnList)
        if (std::none_of(std::begin(kAlertHiddenColumns), std::end(kAlertHiddenColumns),
                         [&](const char* hidden) { return name == QLatin1String(hidden); }))
            columns << name;
    CAlertListDlg dialog(this, options, columns, m_alerts, m_alertPositions, m_currentSymbol);
    const int answer = runAlertList ? runAlertList(dialog) : Dialogs::execModal(dialog);
    // Any other answer leaves both the stored alerts and m_alerts untouched.
    if (answer == QDialog::Accepted)
        StoreAlertList(dialog.Records());
}

int COptChainsMainDlg::EnabledAlertCount() const
{
    return m_enabledAlerts;
}

} // namespace halv::optionchains
