#pragma once

// "Options, Futures, Spreads Display Criteria": the security type, calls and
// puts, expiration years and months, near months and the filters of a chain
// request. "Save as Default" checks the choice, stores it and closes.

#include "controls/optionchains/engine/criteriavalues.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace halv::optionchains {

class CCriteriaDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCriteriaDialog(QWidget* window = nullptr);

    // Loads the stored values (or the defaults) into the controls.
    void OnInitDialog();
    // Checks, stores and closes; a refused choice keeps the dialog open.
    void OnOK();

    const CCriteriaValues& Values() const { return m_values; }
    bool m_bCenterOnDesktop = false;

private:
    void CreateControls();
    // Controls to values (save) or values to controls.
    void UpdateData(bool save);
    void InitFromCriteria();
    void InitDefaults();
    void SetYearRanges();

    void OnEquityOptions();
    void OnFutures();
    void OnFuturesOptions();
    void OnAllMonths();
    void OnMonth();
    void OnNearMonths();
    void OnNoFilter();
    void OnStrikeRangeFilter();
    void OnMoneynessFilter();

    void EnableCallsPuts(bool on);
    void EnableYears(bool on);
    void EnableNearMonthCount(bool on);
    void EnableStrikeRange(bool on);
    void EnableMoneyness(bool on);
    void EnableFilters(bool on);

    void CheckMonths(const char* letters);
    QString AppendMonthCodes(const char* letters) const;
    bool AllMonthsChecked() const;
    bool AnyMonthChecked() const;
    void SetAllMonthChecks(bool checked);
    int CurrentYear() const;

    CCriteriaValues m_values;

    QRadioButton* m_equityOptions;
    QRadioButton* m_futures;
    QRadioButton* m_futuresOptions;
    QRadioButton* m_futuresSpreads;
    QCheckBox* m_calls;
    QCheckBox* m_puts;
    QLabel* m_startYearLabel;
    QSpinBox* m_startYear;
    QLabel* m_endYearLabel;
    QSpinBox* m_endYear;
    QCheckBox* m_allMonths;
    std::array<QCheckBox*, 12> m_months{};
    QCheckBox* m_nearMonths;
    QLabel* m_nearCountLabel;
    QLineEdit* m_nearCount;
    QSpinBox* m_nearCountSpin;
    QCheckBox* m_binaryOptions;
    QRadioButton* m_noFilter;
    QRadioButton* m_strikeRange;
    QRadioButton* m_moneyness;
    QLabel* m_fromLabel;
    QLineEdit* m_from;
    QLabel* m_toLabel;
    QLineEdit* m_to;
    QLabel* m_inTheMoneyLabel;
    QLineEdit* m_inTheMoney;
    QLabel* m_outOfTheMoneyLabel;
    QLineEdit* m_outOfTheMoney;
};

} // namespace halv::optionchains
