#include "controls/chart/window/chartctrl.h"

#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/window/chartdlg.h"

#include <QResizeEvent>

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
    if (g_instances++ == 0)
        CChartRequestManager::Instance().StartThread();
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
    if (m_closed)
        return;
    m_closed = true;
    if (--g_instances == 0) {
        // The last chart: its record leaves the thread before the thread ends.
        if (m_chart && m_chart->Request())
            CChartRequestManager::Instance().RemoveRequest(m_chart->Request());
        if (m_chart)
            m_chart->Destroy();
        CChartRequestManager::Instance().StopThread();
    }
    delete m_chart;
    m_chart = nullptr;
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
