#pragma once

// The wizard's first page: the new portfolio's name and opening balance.

#include "controls/portfolio/window/portwizpage.h"

class QLineEdit;

namespace halv::portfolio {

class CPortWizStart : public CPortWizPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 302;
    static constexpr int kNameId = 304;
    static constexpr int kBalanceId = 1050;
    static constexpr int kMaxName = 40;

    explicit CPortWizStart(QWidget* parent = nullptr);

    // The open portfolios, for the duplicate-name question.
    void SetPortfolios(const std::vector<CPortfolio*>& portfolios) { m_portfolios = portfolios; }
    const std::vector<CPortfolio*>& Portfolios() const { return m_portfolios; }
    // Texts the caller brings (from the one-step dialog's Run Wizard).
    void Preset(const QString& name, const QString& balanceText);

    QString Name() const;
    QString BalanceText() const;
    double Balance() const { return m_balance; }
    QLineEdit* NameBox() const { return m_name; }
    QLineEdit* BalanceBox() const { return m_balanceBox; }

    bool OnSetActive() override;
    int OnWizardNext() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBalanceLeft();

    std::vector<CPortfolio*> m_portfolios;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_balanceBox = nullptr;
    double m_balance = 0.0;
};

} // namespace halv::portfolio
