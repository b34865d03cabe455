#pragma once

// The alerts of the current underlying in a spreadsheet, one row each:
// enabled flag, type and sentence. A right click offers adding, editing,
// deleting, toggling, enabling or disabling all, deleting all and printing;
// OK refuses a list with duplicate alerts.

#include "controls/optionchains/engine/alertfieldpositions.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QMenu;

namespace halv::spreadsheet {
class CSpreadSheet;
}

namespace halv::optionchains {

class CAddEditDlg;

class CAlertListDlg : public QDialog {
    Q_OBJECT
public:
    CAlertListDlg(QWidget* parent, const QStringList& options, const QStringList& columns, const QStringList& records,
                  const AlertFieldPositions& at, const QString& symbol);

    // The records as the sheet holds them (the result after OK).
    const QStringList& Records() const { return m_records; }
    spreadsheet::CSpreadSheet* Sheet() const { return m_sheet; }
    int SelectedRow() const { return m_selectedRow; }

    // Menu 224 for the row, greyed as the list stands; the caller owns it.
    QMenu* BuildMenu(int row);
    bool OnCommand(int id);

    // Runs an add/edit dialog; tests fill and answer it instead.
    std::function<int(CAddEditDlg&)> runAddEdit;

public slots:
    void accept() override;

private:
    void OnRightClickSheet(int column, int row, const QPoint& global);
    void OnAddAlert();
    void OnEditAlert();
    void OnDeleteAlert();
    void OnToggleAlert();
    void SetAllFlags(const QString& flag);
    void OnDeleteAllAlerts();
    void OnPrintAlertList();
    bool ValidRow() const;
    void WriteRow(int row, const CAddEditDlg& dialog);
    QString RowRecord(int row) const;
    void Message(const char* text);

    spreadsheet::CSpreadSheet* m_sheet = nullptr;
    QStringList m_options;
    QStringList m_columns;
    QStringList m_records;
    AlertFieldPositions m_at;
    QString m_symbol;
    int m_selectedRow = 1;
};

} // namespace halv::optionchains
