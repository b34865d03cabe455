#pragma once

// The option chains control: a thin shell around its one chain window,
// kept the control's size. StockSymbol shows a symbol (in capitals, which
// the property then reads back); Enter in the host asks for the chain.

#include "platform/symbolcontrol.h"

namespace halv::optionchains {

class COptChainsMainDlg;

class COptionchainsCtrl : public SymbolControl {
    Q_OBJECT
public:
    explicit COptionchainsCtrl(QWidget* host);
    ~COptionchainsCtrl() override;

    bool GetResizeParentWindow() const;
    void SetResizeParentWindow(bool value) override;
    COptChainsMainDlg* MainWindow() const { return m_main; }

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnStockSymbolChanged() override;

    COptChainsMainDlg* m_main;
};

} // namespace halv::optionchains
