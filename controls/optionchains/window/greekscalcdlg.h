#pragma once

// "Greeks Calculator": one option priced by hand. The user corrects the
// inputs a chain row filled in, picks call or put, style and year, and
// "Calculate Greeks" shows fair value, greeks and implied volatility; what
// is no value shows as "NA". Modeless, on the desktop; deletes itself on close.

#include "controls/optionchains/engine/greekscalcinput.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace halv::optionchains {

class CGreeksCalcDlg : public QDialog {
    Q_OBJECT
public:
    CGreeksCalcDlg();

    // Inputs, as texts (prices may be fractions).
    QString m_stockPrice;
    QString m_strike;
    QString m_interestRate;
    QString m_volatility;
    QString m_days;
    QString m_optionPrice;
    // Outputs.
    QString m_fairValue;
    QString m_delta;
    QString m_gamma;
    QString m_theta;
    QString m_vega;
    QString m_rho;
    QString m_impliedVolatility;
    // Preselect the combo boxes when the dialog opens.
    int m_put = 0;
    int m_days365 = 0;
    int m_american = 0;

    // Combo boxes by the flags, then the fields from the texts.
    void OnInitDialog();
    // The handler of "Calculate Greeks".
    void Calculate();
    // The first input missing or out of its range is named in a message
    // and gets the focus.
    bool ValidateInputs();
    // The days text in years of 365 or 253 days.
    double YearFraction() const;
    // Fields to texts (save) or texts to fields.
    void UpdateData(bool save);

private:
    void CreateControls();
    bool Refuse(QLineEdit* field, const QString& message);
    // The inputs read once; a refusal is named and focused, and gives none.
    std::optional<CGreeksCalcInput::Values> ReadInputs();
    CGreeksCalcInput::Texts InputTexts() const;
    double DaysInYear() const;

    QComboBox* m_daysInYearBox;
    QComboBox* m_styleBox;
    QComboBox* m_callPutBox;
    QLineEdit* m_stockPriceEdit;
    QLineEdit* m_strikeEdit;
    QLineEdit* m_rateEdit;
    QLineEdit* m_volatilityEdit;
    QLineEdit* m_daysEdit;
    QLineEdit* m_optionPriceEdit;
    QLabel* m_fairValueText;
    QLabel* m_deltaText;
    QLabel* m_gammaText;
    QLabel* m_thetaText;
    QLabel* m_vegaText;
    QLabel* m_rhoText;
    QLabel* m_impliedVolatilityText;
};

} // namespace halv::optionchains
