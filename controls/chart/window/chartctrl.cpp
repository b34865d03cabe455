/*
 * Ties the chart window's life to that of the hosted control. The constructor makes the window,
 * joins a request thread and only then initialises the window; closing deletes the window before
 * it leaves the thread. In between, symbol, size and return-key events are passed to the window,
 * and they are skipped once it is gone.
 */
#include "controls/chart/window/chartctrl.h"

#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/window/chartdlg.h"

#include <QResizeEvent>

#include <utility>

namespace halv::chart {

namespace {

// Touched only on the host's user-interface thread.
int g_instances = 0;

} // namespace

int CChartCtrl::InstanceCount()
{
    return g_instances;
}

CChartCtrl::CChartCtrl(QWidget* host) : SymbolControl(host)
{
    // The window object first: its construction reads the settings.
    m_chart = new CChartDlg(this, hwnd());
    ++g_instances;
    m_thread = CChartRequestManager::Instance().JoinThread();
    // OnInitDialog binds the window's record to this thread, so it must be set before that call.
    m_chart->SetRequestThread(m_thread);
    m_chart->hide();
    m_chart->setGeometry(rect());
    m_chart->OnInitDialog();
    m_chart->show();
    setFocusProxy(m_chart);
}

CChartCtrl::~CChartCtrl()
{
    destroyHandle();
    OnClose();
}

void CChartCtrl::OnClose()
{
    // Keeps the instance count and the leaving of the thread to once per control.
    if (m_closed)
        return;
    m_closed = true;
    --g_instances;
    // The record leaves its thread before the thread's last window ends it.
    if (m_chart)
        m_chart->Destroy();
    // The window's destructor calls Destroy again, which then does nothing.
    delete m_chart;
    m_chart = nullptr;
    CChartRequestManager::Instance().LeaveThread(std::exchange(m_thread, nullptr));
}

void CChartCtrl::OnStockSymbolChanged()
{
    if (m_chart)
        m_chart->SetSymbolFromHost(StockSymbol());
}

bool CChartCtrl::GetResizeParentWindow() const
{
    return m_chart && m_chart->GetResizeParentWindow();
}

void CChartCtrl::SetResizeParentWindow(bool on)
{
    if (!m_chart)
        return;
    m_chart->SetResizeParentWindow(on);
    // Before the window is built only the flag is kept; the host's position is left alone.
    if (on && m_chart->IsInitialised()) {
        m_chart->LoadHostPosition();
        m_chart->ApplyHostPosition();
    }
}

LResult CChartCtrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        if (m_chart)
            m_chart->ChangeSymbol();
        return 0;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

void CChartCtrl::resizeEvent(QResizeEvent* event)
{
    HostedControl::resizeEvent(event);
    if (m_chart)
        m_chart->setGeometry(rect());
}

} // namespace halv::chart
