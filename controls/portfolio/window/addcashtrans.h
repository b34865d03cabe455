#pragma once

// "Record Cash Transaction" / "Edit Cash Transaction": a deposit or
// withdrawal of a portfolio's cash, with the balance it leaves. The caller
// refreshes the window's lists afterwards.

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace halv::portfolio {

class CPortfolio;
class CTrans;

class CAddCashTrans : public QDialog {
    Q_OBJECT
public:
    // Record mode: every open portfolio, the preselected one chosen.
    CAddCashTrans(const std::vector<CPortfolio*>& portfolios, CPortfolio* preselected, QWidget* parent = nullptr);
    // Edit mode: the transaction of its portfolio.
    CAddCashTrans(CTrans* editing, QWidget* parent = nullptr);

    CPortfolio* ChosenPortfolio() const { return m_chosen; }
    // The transaction OK recorded (owned by its portfolio).
    CTrans* Recorded() const { return m_recorded; }

    QComboBox* PortfolioBox() const { return m_select; }
    QComboBox* TypeBox() const { return m_type; }
    QDateEdit* DateBox() const { return m_date; }
    QCheckBox* AnnotationCheck() const { return m_annoCheck; }
    QLineEdit* AnnotationBox() const { return m_anno; }
    QLineEdit* AmountBox() const { return m_amount; }
    QLineEdit* CurrentBox() const { return m_current; }
    QLineEdit* NewBalanceBox() const { return m_newBalance; }

    // A portfolio without cash tracking is asked about once per load
    // whether to go on with a balance of $0.00: Yes turns tracking on, No
    // cancels the dialog. False when it was cancelled.
    bool ConfirmZeroOpeningBalance();

    void accept() override;

private:
    void Build();
    void OnPortfolioChanged(int index);
    void UpdateNewBalance();
    bool IsDeposit() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<CPortfolio*> m_portfolios;
    CPortfolio* m_chosen = nullptr;
    CTrans* m_editing = nullptr;
    CTrans* m_recorded = nullptr;
    bool m_initialised = false;
    QComboBox* m_select = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_annoCheck = nullptr;
    QLineEdit* m_anno = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_newBalance = nullptr;
};

} // namespace halv::portfolio
