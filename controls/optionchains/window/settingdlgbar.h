#pragma once

// The settings bar of the chain window: the historical volatility (267)
// the greeks use, labelled "Historical Volatility:".

#include <QWidget>

class QLineEdit;

namespace halv::optionchains {

class CSettingDlgBar : public QWidget {
    Q_OBJECT
public:
    explicit CSettingDlgBar(QWidget* parent = nullptr);

    QLineEdit* HistoricalVolatility() const { return m_volatility; }

private:
    QLineEdit* m_volatility;
};

} // namespace halv::optionchains
