#pragma once

// "Greeks": when the chain calculates greeks, with which rate, volatility,
// style, year and option price. Applying checks the texts and refuses with
// the focus in the offending field.

#include "common/propertypage.h"

#include <QString>

class QLineEdit;
class QRadioButton;

namespace halv::optionchains {

class CGreeksPage : public PropertyPage {
    Q_OBJECT
public:
    CGreeksPage();

    QString m_interestRate;
    QString m_volatility;
    QString m_minutes;
    int m_onRequest = 1;
    int m_always = 0;
    int m_timer = 0;
    int m_american = 0;
    int m_days365 = 0;
    QString m_priceChoice;

    // Radio buttons by the flags, then the fields from the texts.
    void OnInitPage() override;
    bool OnApply() override;
    // Fields to texts (save) or texts to fields.
    void UpdateData(bool save);

private:
    void CreateControls();
    bool Refuse(QLineEdit* field, const char* message);

    QRadioButton* m_onRequestButton;
    QRadioButton* m_alwaysButton;
    QRadioButton* m_timerButton;
    QRadioButton* m_americanButton;
    QRadioButton* m_europeanButton;
    QRadioButton* m_days365Button;
    QRadioButton* m_days253Button;
    QRadioButton* m_lastButton;
    QRadioButton* m_bidButton;
    QRadioButton* m_askButton;
    QRadioButton* m_meanButton;
    QLineEdit* m_minutesEdit;
    QLineEdit* m_rateEdit;
    QLineEdit* m_volatilityEdit;
};

} // namespace halv::optionchains
