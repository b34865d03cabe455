#pragma once

// The small topmost window of a fired alert: its sentence white on blue,
// "Reset Alert" and OK. OK hands the window's own copy of the record back
// with 'Y' (re-arm) or 'N'; it closes and frees itself.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace halv::optionchains {

class CAlertTriggeredDlg : public QDialog {
    Q_OBJECT
public:
    // owner: the chain window, which outlives nothing here; record: as fired.
    CAlertTriggeredDlg(QWidget* owner, const QString& record);

    const QString& Record() const { return m_record; }
    QLabel* Sheet() const { return m_sheet; }
    QCheckBox* ResetAlert() const { return m_resetAlert; }
    QPushButton* TradeNow() const { return m_tradeNow; }

signals:
    // WM_ALERT_RESET: flag 'Y' or 'N', the record as it fired.
    void alertReset(QChar flag, const QString& record);

public slots:
    void accept() override;

private:
    QString m_record;
    QLabel* m_sheet = nullptr;
    QCheckBox* m_resetAlert = nullptr;
    QPushButton* m_tradeNow = nullptr;
};

} // namespace halv::optionchains
