#pragma once

// The time-and-sales control ("Brisko.BrxTimeAndSales.1"): a container sets
// StockSymbol (1) and ResizeParentWindow (2); the control holds the list
// window and shares the process's one request thread with the other
// time-and-sales controls: the first starts it, the last stops it.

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

    // The process's request thread (null when none runs) and its controls.
    static CTNSRequestManagerThread* RequestThread();
    static int InstanceCount();
    // Ends and frees the request thread, waiting for it in steps of 1000 ms.
    static void StopRequestThread();

protected:
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnClose();

    CListDlg* m_list = nullptr;
    bool m_closed = false;
};

} // namespace halv::timesales
