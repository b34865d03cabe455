#include "controls/portfolio/window/port1ctrl.h"

#include "common/popupdialog.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/window/mainpopup.h"
#include "datalayer/helppage.h"
#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QPointer>

namespace halv::portfolio {

namespace {
// Set while a control of the process holds the window; cleared by the
// window's closing message.
bool g_oneCopy = false;
QPointer<CPort1Ctrl> g_controlWindow;

// Whether the popup that hosts the control closes whatever the answer (the
// bar's Exit or close-all, a workspace's close): it tells the control of the
// close as it goes. By class name: the popup's type may come from the host
// program's own copy of the library.
bool HostClosesAnyway(const QWidget* control)
{
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (w->inherits("halv::CPopupDialog"))
            return static_cast<const CPopupDialog*>(w)->isDestroyed();
    return false;
}
} // namespace

CPort1Ctrl::CPort1Ctrl(QWidget* host) : HostedControl(host)
{
    if (g_oneCopy) {
        qCInfo(lcPortfolio) << "a second portfolio control stays empty";
        messageBox(this, kOneCopyText, kCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    const QSize client = host ? host->size() : size();
    resize(client);
    m_dialog = new MainPopUp(this, client);
    m_dialog->show();
    setFocusProxy(m_dialog);
    g_oneCopy = true;
    g_controlWindow = this;
}

CPort1Ctrl::~CPort1Ctrl()
{
    if (m_dialog) {
        m_dialog->DestroyWindow();
        delete m_dialog;
        m_dialog = nullptr;
    }
    destroyHandle();
}

bool CPort1Ctrl::HasWindow()
{
    return g_oneCopy;
}

HResult CPort1Ctrl::putProperty(DispId, const QVariant&)
{
    return DISP_E_MEMBERNOTFOUND;
}

LResult CPort1Ctrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_CLOSING) {
        // Changed portfolios are offered for saving while the window still
        // shows; one the user chose to save and that was not saved keeps it,
        // or, when it goes anyway, is kept in a recovery copy.
        if (m_dialog && HostClosesAnyway(this)) {
            m_dialog->AskAtAForcedClose();
            return 0;
        }
        if (m_dialog && !m_dialog->AskToSaveChanges())
            return kPopupKeepOpen;
        return 0;
    }
    if (msg == WM_LEDGERA_WINDOW_CLOSED) {
        g_oneCopy = false;
        g_controlWindow = nullptr;
        return 0;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

void CPort1Ctrl::resizeEvent(QResizeEvent* event)
{
    HostedControl::resizeEvent(event);
    if (m_dialog)
        m_dialog->resize(size());
}

void CPort1Ctrl::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the host: the window has no use for it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        if (!OpenHelpPage(SuiteControls::entry(SuiteControl::Portfolio).helpTopic))
            qCWarning(lcPortfolio) << "help page not opened";
        return;
    }
    HostedControl::keyPressEvent(event);
}

} // namespace halv::portfolio
