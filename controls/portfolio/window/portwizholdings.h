#pragma once

// The wizard's third page: a starting holding for each symbol, one
// transaction each, recorded or edited before the portfolio exists.

#include "controls/portfolio/engine/wizardholdings.h"
#include "controls/portfolio/window/portwizpage.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halv::portfolio {

class CPortWizHoldings : public CPortWizPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 304;
    static constexpr int kListId = 299;
    static constexpr int kDateId = 639;
    static constexpr int kTypeId = 283;
    static constexpr int kSharesId = 301;
    static constexpr int kPriceId = 302;
    static constexpr int kCommissionId = 1010;
    static constexpr int kTotalId = 1011;
    static constexpr int kRecordId = 60;
    static constexpr int kSymbolsPage = 1;

    explicit CPortWizHoldings(QWidget* parent = nullptr);

    CWizardHoldings& Holdings() { return m_holdings; }
    QListWidget* List() const { return m_list; }
    QDateEdit* DateBox() const { return m_date; }
    QComboBox* TypeBox() const { return m_type; }
    QLineEdit* SharesBox() const { return m_shares; }
    QLineEdit* PriceBox() const { return m_price; }
    QLineEdit* CommissionBox() const { return m_commission; }
    QLineEdit* TotalBox() const { return m_total; }
    QPushButton* RecordButton() const { return m_record; }

    // Validates the entries and stores them as the selected symbol's
    // holding; false (after the message) when they do not pass.
    bool OnRecord();

    bool OnSetActive() override;
    int OnWizardNext() override;
    bool OnQueryCancel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResetEntries();
    void OnSelect();
    void UpdateTotal();
    QString SelectedSymbol() const;

    CWizardHoldings m_holdings;
    QListWidget* m_list = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_shares = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_commission = nullptr;
    QLineEdit* m_total = nullptr;
    QPushButton* m_record = nullptr;
    bool m_filling = false;
};

} // namespace halv::portfolio
