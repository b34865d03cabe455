#pragma once

// "Ticker - Re-Sync Warning": what emptying the tick queue costs, and a box
// that stops the warning for good.

#include <QDialog>

class QCheckBox;

namespace halv::ticker {

class CResynchWarningDlg : public QDialog {
    Q_OBJECT
public:
    explicit CResynchWarningDlg(QWidget* parent = nullptr);

    bool m_dontShowAgain = false; // out, after OK
    int exec() override;
    QCheckBox* CheckBox() const { return m_check; }

private:
    QCheckBox* m_check = nullptr;
};

} // namespace halv::ticker
