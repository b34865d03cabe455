#pragma once

// The time-and-sales control ("Brisko.BrxTimeAndSales.1"): a container sets
// StockSymbol (1) and ResizeParentWindow (2); the control holds the list
// window and shares a request thread with the other time-and-sales controls
// of the process: the first starts it, the last of it stops it, and a control
// opened while its links are down starts a new one (CRequestThreadRoster).

#include "platform/symbolcontrol.h"

namespace halv::timesales {

class CListDlg;
class CTNSRequestManagerThread;

class CTimeAndSalesCtrl : public SymbolControl {
    Q_OBJECT
public:
    explicit CTimeAndSalesCtrl(QWidget* host);
    ~CTimeAndSalesCtrl() override;

    void OnStockSymbolChanged() override;
    bool GetResizeParentWindow() const;
    void SetResizeParentWindow(bool on) override;
    CListDlg* ListDlg() const { return m_list; }

    // The thread the next control joins (null when none runs), the controls
    // and the threads alive.
    static CTNSRequestManagerThread* RequestThread();
    static int InstanceCount();
    static int ThreadCount();
    // This control's thread; null when none could start.
    CTNSRequestManagerThread* Thread() const { return m_thread; }

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnClose();

    CListDlg* m_list = nullptr;
    CTNSRequestManagerThread* m_thread = nullptr;
    bool m_closed = false;
};

} // namespace halv::timesales
