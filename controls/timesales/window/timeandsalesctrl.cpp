#include "controls/timesales/window/timeandsalesctrl.h"

#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include <QResizeEvent>

namespace halv::timesales {

namespace {

// Touched only on the host's user-interface thread.
CTNSRequestManagerThread* g_thread = nullptr;
int g_instances = 0;

} // namespace

CTNSRequestManagerThread* CTimeAndSalesCtrl::RequestThread()
{
    return g_thread;
}

int CTimeAndSalesCtrl::InstanceCount()
{
    return g_instances;
}

void CTimeAndSalesCtrl::StopRequestThread()
{
    if (!g_thread)
        return;
    while (g_thread->isRunning()) {
        g_thread->postThreadMessage(WM_QUIT);
        if (!g_thread->wait(timesales::kStopWaitMs))
            qCWarning(lcTimeSales) << "request thread still running; asked again";
    }
    delete g_thread;
    g_thread = nullptr;
}

CTimeAndSalesCtrl::CTimeAndSalesCtrl(QWidget* host) : SymbolControl(host)
{
    if (++g_instances == 1 && !g_thread) {
        // Without a thread the control still works as a window; its requests go nowhere.
        auto* thread = new CTNSRequestManagerThread;
        thread->start();
        if (thread->isRunning() || !thread->isFinished()) {
            g_thread = thread;
        } else {
            qCWarning(lcTimeSales) << "request thread not started";
            delete thread;
        }
    }
    m_list = new CListDlg(this, g_thread);
    m_list->setGeometry(rect());
    m_list->OnInitDialog();
    m_list->show();
    setFocusProxy(m_list);
}

CTimeAndSalesCtrl::~CTimeAndSalesCtrl()
{
    destroyHandle();
    OnClose();
}

void CTimeAndSalesCtrl::OnClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The window first: it unsubscribes its store and hands an unfinished one to the thread.
    if (m_list) {
        m_list->SaveWindowPlacement();
        m_list->ReleaseStore();
        delete m_list;
        m_list = nullptr;
    }
    if (--g_instances == 0)
        StopRequestThread();
}

void CTimeAndSalesCtrl::OnStockSymbolChanged()
{
    if (!m_list || !m_list->IsInitialised())
        return;
    const QString symbol = StockSymbol().toUpper();
    if (!m_list->SetSymbolText(symbol))
        return;
    if (m_list->GetResizeParentWindow())
        m_list->ApplyWindowPlacement();
    if (!symbol.trimmed().isEmpty())
        m_list->OnGetData();
}

bool CTimeAndSalesCtrl::GetResizeParentWindow() const
{
    return m_list && m_list->GetResizeParentWindow();
}

void CTimeAndSalesCtrl::SetResizeParentWindow(bool on)
{
    if (!m_list)
        return;
    m_list->SetResizeParentWindow(on);
    if (on && m_list->IsInitialised())
        m_list->ApplyWindowPlacement();
}

LResult CTimeAndSalesCtrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        if (m_list)
            sendMessage(m_list->hwnd(), WM_POPUP_RETURN_KEY);
        return 0;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

void CTimeAndSalesCtrl::resizeEvent(QResizeEvent* event)
{
    HostedControl::resizeEvent(event);
    if (m_list)
        m_list->setGeometry(rect());
}

} // namespace halv::timesales
