#pragma once

// The chart control ("Brisko.Chart.1"): a container sets StockSymbol (1) and
// ResizeParentWindow (2); the control holds the chart window and shares the
// process's one request thread with the other charts: the first starts it,
// the last stops it.

#include "platform/symbolcontrol.h"

namespace halv::chart {

class CChartDlg;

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
    bool m_closed = false;
};

} // namespace halv::chart
