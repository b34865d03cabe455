#pragma once

// The chart control ("Brisko.Chart.1"): a container sets StockSymbol (1) and
// ResizeParentWindow (2); the control holds the chart window and shares a
// request thread with the other charts of the process: the first starts it,
// the last of it stops it, and a chart opened while its links are down starts
// a new one (CChartRequestManager).

#include "platform/symbolcontrol.h"

namespace halv::chart {

class CChartDlg;
class CChartRequestManagerThread;

class CChartCtrl : public SymbolControl {
    Q_OBJECT
public:
    explicit CChartCtrl(QWidget* host);
    ~CChartCtrl() override;

    CChartDlg* ChartDlg() const { return m_chart; }
    bool GetResizeParentWindow() const;
    void SetResizeParentWindow(bool on) override;
    // Chart controls alive in the process.
    static int InstanceCount();

protected:
    void OnStockSymbolChanged() override;
    LResult controlMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnClose();

    CChartDlg* m_chart = nullptr;
    CChartRequestManagerThread* m_thread = nullptr;
    bool m_closed = false;
};

} // namespace halv::chart
