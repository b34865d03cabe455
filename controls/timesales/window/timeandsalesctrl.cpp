/*
 * Holds one list window inside a container's control and ties it to a request thread from a roster
 * shared by the process. The constructor joins the roster before it builds the list, because the
 * list is handed the thread; closing goes the other way, list first and thread last. Symbol, size
 * and return-key events from the host are passed on to the list while it exists.
 */
#include "controls/timesales/window/timeandsalesctrl.h"

#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "controls/history/requestthreadroster.h"

#include <QResizeEvent>

#include <memory>
#include <utility>

namespace halv::timesales {

namespace {

// Touched only on the host's user-interface thread. Never destroyed: a window
// left open when the program ends goes with the process, not after the
// application's message queues are gone.
CRequestThreadRoster& Threads()
{
    static auto* roster = new CRequestThreadRoster(
        [] {
            auto thread = std::make_unique<CTNSRequestManagerThread>();
            thread->start();
            if (thread->isRunning() || !thread->isFinished())
                return std::unique_ptr<CFeedRequestThread>(std::move(thread));
            qCWarning(lcTimeSales) << "request thread not started";
            return std::unique_ptr<CFeedRequestThread>();
        },
        timesales::kStopWaitMs);
    return *roster;
}

int g_instances = 0;

} // namespace

CTNSRequestManagerThread* CTimeAndSalesCtrl::RequestThread()
{
    // The downcast holds because the roster's factory creates no other kind of thread.
    return static_cast<CTNSRequestManagerThread*>(Threads().Current());
}

int CTimeAndSalesCtrl::InstanceCount()
{
    return g_instances;
}

int CTimeAndSalesCtrl::ThreadCount()
{
    return Threads().Count();
}

CTimeAndSalesCtrl::CTimeAndSalesCtrl(QWidget* host) : SymbolControl(host)
{
    ++g_instances;
    // Without a thread the control still works as a window; its requests go nowhere.
    m_thread = static_cast<CTNSRequestManagerThread*>(Threads().Join());
    m_list = new CListDlg(this, m_thread);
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
    // A second call must not count the instance down again or leave the roster twice.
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
    --g_instances;
    // The member is already null when Leave runs, so Thread() no longer hands out a thread this
    // control has given up.
    Threads().Leave(std::exchange(m_thread, nullptr));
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
    // A blank symbol still reaches the list's text and placement, but does not go on to
    // OnHostSymbol.
    if (!symbol.trimmed().isEmpty())
        m_list->OnHostSymbol();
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
    // Placement is applied only when the option is switched on; switching it off leaves the window
    // as it is.
    if (on && m_list->IsInitialised())
        m_list->ApplyWindowPlacement();
}

LResult CTimeAndSalesCtrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    // The message ends here even when the list is gone; the base class does not see it.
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
