/*
 * Hosts a CSnapQuoteDlg inside a control and passes symbol changes, resizes and the return key
 * message on to it. The controls share a window list and an instance count: the last window to
 * leave the list closes the Level 1 socket, and the last control to go clears its symbol map.
 * Methods reach the dialog through Child(), which checks the list first.
 */
#include "controls/snapquote/bksnapquotectrl.h"

#include "controls/snapquote/nyflevel1socket.h"
#include "controls/snapquote/snapquotedlg.h"

#include <QResizeEvent>
#include <algorithm>

namespace halv::snapquote {

namespace {

std::vector<CSnapQuoteDlg*>& windowList()
{
    static std::vector<CSnapQuoteDlg*> list;
    return list;
}

int& instanceCount()
{
    static int count = 0;
    return count;
}

} // namespace

MsgId CBkSnapQuoteCtrl::ChangeSymbolMessage()
{
    static const MsgId message = registerWindowMessage(QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"));
    return message;
}

const std::vector<CSnapQuoteDlg*>& CBkSnapQuoteCtrl::SnapQuoteWindowList()
{
    return windowList();
}

CBkSnapQuoteCtrl::CBkSnapQuoteCtrl(QWidget* host) : SymbolControl(host)
{
    ++instanceCount();
    ChangeSymbolMessage();
    m_child = new CSnapQuoteDlg(this);
    // Has to be listed before anything asks for Child(), which treats an unlisted dialog as
    // absent.
    windowList().push_back(m_child);
    m_child->setGeometry(0, 0, width(), height());
    m_child->show();
    setFocusProxy(m_child->SymbolBar());
}

CBkSnapQuoteCtrl::~CBkSnapQuoteCtrl()
{
    destroyHandle();
    DestroyChild();
    if (--instanceCount() == 0) {
        windowList().clear();
        CNYFLevel1Socket::Instance().ClearSymbolMap();
    }
}

CSnapQuoteDlg* CBkSnapQuoteCtrl::Child() const
{
    const auto& list = windowList();
    // The pointer is only compared with the list entries, not followed, so a dialog taken off the
    // list is not touched.
    return m_child && std::find(list.begin(), list.end(), m_child) != list.end() ? m_child : nullptr;
}

void CBkSnapQuoteCtrl::DestroyChild()
{
    CSnapQuoteDlg* child = Child();
    if (!child)
        return;
    // The socket drops the dialog before it is destroyed and deleted, so it isn't left holding a
    // dead window.
    CNYFLevel1Socket::Instance().RemoveWindow(child);
    child->DestroyWindow();
    auto& list = windowList();
    list.erase(std::find(list.begin(), list.end(), child));
    delete child;
    m_child = nullptr;
    if (list.empty())
        CNYFLevel1Socket::Instance().CloseLevel1();
}

void CBkSnapQuoteCtrl::OnStockSymbolChanged()
{
    if (CSnapQuoteDlg* child = Child())
        child->SetSymbol(StockSymbol());
}

bool CBkSnapQuoteCtrl::GetResizeParentWindow() const
{
    const CSnapQuoteDlg* child = Child();
    return child && child->m_bResize;
}

void CBkSnapQuoteCtrl::SetResizeParentWindow(bool value)
{
    CSnapQuoteDlg* child = Child();
    if (!child)
        return;
    child->m_bResize = value;
    // Switching on loads the settings and places the host window at once; switching off just
    // stores the flag.
    if (value) {
        child->LoadWindowSettings();
        child->PlaceHostWindow();
    }
}

LResult CBkSnapQuoteCtrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        if (CSnapQuoteDlg* child = Child())
            sendMessage(child->hwnd(), WM_POPUP_RETURN_KEY, 0, 0);
        // Reported as handled even when there is no dialog to receive it.
        return 1;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

void CBkSnapQuoteCtrl::resizeEvent(QResizeEvent* event)
{
    HostedControl::resizeEvent(event);
    if (CSnapQuoteDlg* child = Child())
        child->resize(event->size());
}

} // namespace halv::snapquote
