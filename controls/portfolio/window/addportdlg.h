#pragma once

// "Add New Ledgera": a portfolio in one step (name, cash tracking, opening
// balance), or the hand-off to the wizard through Run Wizard.

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace halv::portfolio {

class CPortfolio;

class AddPortDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddPortDlg(const std::vector<CPortfolio*>& portfolios, QWidget* parent = nullptr);
    ~AddPortDlg() override;

    bool RunWizard() const { return m_runWizard; }
    QString Name() const;
    QString BalanceText() const { return m_balanceText; }
    // The portfolio OK created; empty after an empty name, Run Wizard or Cancel.
    std::unique_ptr<CPortfolio> TakeCreated();

    QLineEdit* NameBox() const { return m_name; }
    QLineEdit* BalanceBox() const { return m_balance; }
    QCheckBox* TrackBox() const { return m_track; }

    void accept() override;

private:
    void OnTrackClicked(bool on);
    void OnRunWizard();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<CPortfolio*> m_portfolios;
    std::unique_ptr<CPortfolio> m_created;
    bool m_runWizard = false;
    QString m_balanceText;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_track = nullptr;
    QLabel* m_balanceLabel = nullptr;
    QLineEdit* m_balance = nullptr;
};

} // namespace halv::portfolio
