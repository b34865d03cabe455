#pragma once

// "Record Transaction" / "Edit Transaction": a buy or sell of one of a
// portfolio's investments. Add records and stays open for the next one;
// Cancel undoes every Add of this run. Each recording goes into the model at
// once and is announced, so the window's lists follow while the dialog is
// open; marking the portfolio changed is the caller's job.

#include "controls/portfolio/engine/transentry.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace halv::portfolio {

class CInvestment;
class CPortfolio;
class CTrans;

class CRecordTransDlg : public QDialog {
    Q_OBJECT
public:
    // Record mode: the portfolio's active investments, symbol preselected
    // (else the first) with its current price text.
    CRecordTransDlg(CPortfolio* portfolio, const QString& symbol, const QString& priceText, QWidget* parent = nullptr);
    // Edit mode: the transaction is replaced by a new one on OK.
    CRecordTransDlg(CTrans* editing, QWidget* parent = nullptr);

    void UpdateTotal();
    bool ValidateEntries(bool showShareMessages);
    // Records one transaction from the boxes; false when they were refused.
    bool RecordTransaction();
    void ResetEntries();

    // Every transaction recorded in this run (owned by the portfolio).
    const std::vector<CTrans*>& Recorded() const { return m_recorded; }
    bool SomethingRecorded() const { return m_somethingRecorded; }

    QComboBox* SymbolBox() const { return m_symbol; }
    QDateEdit* DateBox() const { return m_date; }
    QComboBox* TypeBox() const { return m_type; }
    QCheckBox* AnnotationCheck() const { return m_annoCheck; }
    QLineEdit* AnnotationBox() const { return m_anno; }
    QLineEdit* SharesBox() const { return m_sharesBox; }
    QLineEdit* PriceBox() const { return m_priceBox; }
    QLineEdit* CommissionBox() const { return m_commissionBox; }
    QLineEdit* TotalBox() const { return m_totalBox; }
    QPushButton* AddButton() const { return m_add; }

    void accept() override;
    void reject() override;

signals:
    // A transaction joined the portfolio (in edit mode it replaced one).
    void recorded(CTrans* trans);
    // Cancel took this run's transactions out again.
    void undone();

private:
    void Build();
    void FillTypes(int type);
    CInvestment* SelectedInvestment() const;
    void SelectSymbol(const QString& symbol);
    void OnSymbolChanged();
    void OnPriceLeft();
    void OnCommissionLeft();
    void ShowRefusal(const CTransEntry::Check& check);
    bool eventFilter(QObject* watched, QEvent* event) override;

    CPortfolio* m_portfolio = nullptr;
    CTrans* m_editing = nullptr;
    double m_shares = 0, m_price = 0, m_commission = 0, m_total = 0;
    QString m_dateText;
    bool m_okPressed = false;
    bool m_somethingRecorded = false;
    std::vector<CTrans*> m_recorded;

    QComboBox* m_symbol = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_annoCheck = nullptr;
    QLineEdit* m_anno = nullptr;
    QLineEdit* m_sharesBox = nullptr;
    QLineEdit* m_priceBox = nullptr;
    QLineEdit* m_commissionBox = nullptr;
    QLineEdit* m_totalBox = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace halv::portfolio
