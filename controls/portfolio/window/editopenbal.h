#pragma once

// "Edit Opening Cash Balance": pick an open portfolio, type its new opening
// balance, see the current balance it gives. OK changes the portfolio; the
// caller marks it changed and refreshes the detail list.

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;

namespace halv::portfolio {

class CPortfolio;

class CEditOpenBal : public QDialog {
    Q_OBJECT
public:
    CEditOpenBal(const std::vector<CPortfolio*>& portfolios, CPortfolio* preselected, QWidget* parent = nullptr);

    CPortfolio* ChosenPortfolio() const { return m_chosen; }
    QLineEdit* NewValueBox() const { return m_newValue; }
    QLineEdit* CurrentBox() const { return m_current; }
    QLineEdit* OpeningBox() const { return m_opening; }
    QComboBox* PortfolioBox() const { return m_select; }

    // OK's change to a portfolio: cash tracking on, both balances moved.
    static void ApplyOpeningBalance(CPortfolio& portfolio, double newOpening);

    void accept() override;

private:
    void OnPortfolioChanged(int index);
    void OnNewValueChanged(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<CPortfolio*> m_portfolios;
    CPortfolio* m_chosen = nullptr;
    QComboBox* m_select = nullptr;
    QLineEdit* m_opening = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_newValue = nullptr;
};

} // namespace halv::portfolio
