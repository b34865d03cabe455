#pragma once

// The portfolio control ("Brisko.Ledgera.1"): it holds the portfolio
// window, one per process. A second control stays empty until the first
// one's window is gone.

#include "platform/hostedcontrol.h"

namespace halv::portfolio {

class MainPopUp;

class CPort1Ctrl : public HostedControl {
    Q_OBJECT
public:
    explicit CPort1Ctrl(QWidget* host);
    ~CPort1Ctrl() override;

    // No properties of its own.
    HResult putProperty(DispId id, const QVariant& value) override;
    MainPopUp* Dialog() const { return m_dialog; }
    // A control of this process holds a window.
    static bool HasWindow();

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MainPopUp* m_dialog = nullptr;
};

} // namespace halv::portfolio
