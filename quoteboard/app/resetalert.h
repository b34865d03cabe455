#pragma once

// "Reset Alert": a new value for a fired alert, typed as a value or as a
// percent of the old one; each edit follows the other. A value that another
// alert of the symbol and field already has is refused.

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace halv {

class CResetAlert : public QDialog {
    Q_OBJECT
public:
    CResetAlert(const QString& symbol, const QString& fieldName, double threshold,
                std::vector<double> otherThresholds, QWidget* parent = nullptr);

    double NewValue() const { return m_newValue; }
    double Percent() const { return m_percent; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPercentChanged();
    void OnValueChanged();
    void OnSpin(QSpinBox* spin, bool percent);
    void WriteText(QLineEdit* edit, const QString& text);

    QString m_symbol;
    QString m_fieldName;
    double m_base;
    double m_newValue;
    double m_percent = 0;
    std::vector<double> m_others;
    QLabel* m_message;
    QLineEdit* m_value;
    QLineEdit* m_percentEdit;
    QSpinBox* m_valueSpin;
    QSpinBox* m_percentSpin;
};

} // namespace halv
