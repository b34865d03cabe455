#pragma once

// "News Ticker": a modeless window holding the outside news ticker control,
// which fills it whatever its size.

#include <QDialog>
#include <QPointer>

#include "platform/hostedcontrol.h"

class QLabel;

class CNewsTickerDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kControlId = 1081;

    explicit CNewsTickerDlg(QWidget* parent = nullptr);

    // The control, or null when it could not be created (the window then
    // says so).
    halv::HostedControl* Control() const { return m_control; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<halv::HostedControl> m_control;
    QLabel* m_missing = nullptr;
};
