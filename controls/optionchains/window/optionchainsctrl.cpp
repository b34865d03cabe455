/*
 * Wraps one chain window and passes on what happens to the control: its new size, a changed
 * symbol, and the popup return key message, which makes the window get its data. The other
 * messages go on to SymbolControl.
 */
#include "controls/optionchains/window/optionchainsctrl.h"

#include "controls/optionchains/window/optchainsmaindlg.h"

#include <QComboBox>
#include <QResizeEvent>

namespace halv::optionchains {

COptionchainsCtrl::COptionchainsCtrl(QWidget* host) : SymbolControl(host), m_main(new COptChainsMainDlg(this))
{
    m_main->setGeometry(0, 0, width(), height());
    m_main->show();
    // Focus given to the control lands in the symbol box, so typing starts there.
    setFocusProxy(m_main->SymbolBox());
}

COptionchainsCtrl::~COptionchainsCtrl()
{
    destroyHandle();
    m_main->DestroyWindow();
}

bool COptionchainsCtrl::GetResizeParentWindow() const
{
    return m_main->m_bResizeParent;
}

void COptionchainsCtrl::SetResizeParentWindow(bool value)
{
    m_main->m_bResizeParent = value;
    // Switching the flag off only stores it; restoring also needs a parent widget.
    if (value && parentWidget())
        m_main->RestoreHostWindow();
}

void COptionchainsCtrl::OnStockSymbolChanged()
{
    QString symbol = StockSymbol();
    m_main->SetSymbol(symbol);
    SetStockSymbolValue(symbol);
}

LResult COptionchainsCtrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        m_main->GetData();
        return 0;
    }
    return SymbolControl::controlMessage(msg, wParam, lParam);
}

void COptionchainsCtrl::resizeEvent(QResizeEvent* event)
{
    SymbolControl::resizeEvent(event);
    m_main->resize(event->size());
}

} // namespace halv::optionchains
