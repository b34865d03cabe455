/*
 * Hosts the depth frame inside a container's control and keeps it at the control's full size. A
 * new stock symbol goes into the frame's symbol box, is loaded from there, and then the host
 * window is placed and titled for it. Enter arrives as a popup message and becomes the Get Data
 * command, while F1 opens the help page.
 */
#include "controls/depth/window/l2ctrl.h"

#include "common/hostplacement.h"
#include "common/keeprectonscreen.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthlog.h"
#include "controls/depth/window/l2frame.h"
#include "controls/depth/window/l2toolbar.h"
#include "datalayer/helppage.h"
#include "platform/dialogs.h"

#include <QKeyEvent>

namespace halv::depth {

CL2Ctrl::CL2Ctrl(QWidget* host, CDepthStores* stores) : SymbolControl(host)
{
    m_frame = new CL2Frame(this, stores);
    if (host)
        m_frame->SetHostWindow(host->window());
    m_frame->setGeometry(rect());
    m_frame->show();
    setFocusProxy(m_frame);
}

CL2Ctrl::~CL2Ctrl()
{
    destroyHandle();
    if (m_frame) {
        // The frame finds its host and symbol itself, so the rectangle is saved while the frame
        // still exists.
        m_frame->SaveHostRect();
        delete m_frame;
        m_frame = nullptr;
    }
}

void CL2Ctrl::OnStockSymbolChanged()
{
    if (!m_frame)
        return;
    // OnGetData reads its symbol from the box, so the box has to be filled first.
    m_frame->SymbolBar()->SelectSymbol(StockSymbol());
    m_frame->OnGetData();
    SetResizeParentWindow(true);
}

std::optional<QRect> CL2Ctrl::LoadWindowRect(const QString& symbol)
{
    return HostPlacement::ReadRect(depth::kSettingsKey,
                                   QString::fromLatin1(depth::kRectPrefix) + symbol);
}

void CL2Ctrl::SetResizeParentWindow(bool on)
{
    QWidget* host = hostWindow();
    if (!on || !host || !m_frame)
        return;
    PlaceTopLevel(host, LoadWindowRect(StockSymbol()),
                  QSize(depth::kDefaultRight - depth::kDefaultLeft, depth::kDefaultBottom - depth::kDefaultTop));
    host->setWindowTitle(StockSymbol() + QString::fromLatin1(depth::kCaptionSuffix));
    // Panes take their starting sizes from the frame when they are built, so they are rebuilt once
    // the host has its place.
    m_frame->TearDownPanes();
    m_frame->OnCreateClient();
}

LResult CL2Ctrl::controlMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_POPUP_RETURN_KEY) {
        if (m_frame)
            m_frame->OnCommand(depth::ID_GET_DATA);
        return 1;
    }
    return HostedControl::controlMessage(msg, wParam, lParam);
}

void CL2Ctrl::resizeEvent(QResizeEvent* event)
{
    HostedControl::resizeEvent(event);
    if (m_frame)
        m_frame->setGeometry(rect());
}

void CL2Ctrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    HostedControl::keyPressEvent(event);
}

void CL2Ctrl::OnHelp()
{
    if (!OpenHelpPage(depth::kHelpTopic)) {
        qCWarning(lcDepth) << "help page not opened";
        messageBox(this, QString::fromLatin1(depth::kHelpFailed), QStringLiteral("Market Depth"), MB_OK);
    }
}

} // namespace halv::depth
