#include "appbar/bkappbar.h"

#include "appbar/registrylistconverter.h"
#include "appbar/tallybarpainter.h"
#include "common/newslauncher.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

using namespace halv;

namespace {
const QString kQuoteboardKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard");
const QString kNewsWindowName = QStringLiteral("Workspace");
} // namespace

CBkAppBar::CBkAppBar(QWidget* parent) : CAppBar(parent)
{
    // The whole body moves the bar.
    setCursor(Qt::OpenHandCursor);
}

const QString& CBkAppBar::CloseQuoteboardsMessage()
{
    static const QString name = QStringLiteral("HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS");
    return name;
}

QString CBkAppBar::InstalledFolder()
{
    return QCoreApplication::applicationDirPath();
}

void CBkAppBar::InitInterface()
{
    m_settings = TallybarSettings::Read();
    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    m_myListsFolder = folder;
    RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("My Watch Lists"), m_myListsFolder);
    CRegistryListConverter().ConvertRegistryLists(this);
}

void CBkAppBar::ApplyAppearance(const TallybarSettings& settings)
{
    m_settings.showLogo = settings.showLogo;
    m_settings.showShading = settings.showShading;
    m_settings.bkColor = settings.bkColor;
    m_settings.bkIndex = settings.bkIndex;
    m_settings.capColor = settings.capColor;
    m_settings.capIndex = settings.capIndex;
    m_settings.launchWorkspace = settings.launchWorkspace;
    m_settings.workspace = settings.workspace;
    update();
}

void CBkAppBar::OnAppBarStateChange(bool, int edge)
{
    SetWindowShape(edge != ABE_FLOAT);
}

void CBkAppBar::SetWindowShape(bool) {}

bool CBkAppBar::CloseNewsProgram(const QString& name)
{
    return CNewsLauncher().CloseNewsApp(name);
}

QString CBkAppBar::FeedStateText() const
{
    if (m_connected)
        return QStringLiteral("NyroFeed connected");
    return m_link ? QStringLiteral("NyroFeed not connected to the server")
                  : QStringLiteral("NyroFeed not connected");
}

bool CBkAppBar::ExitBar()
{
    SaveToolbarState();
    m_settings.Write(InstalledFolder());
    RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("My Watch Lists"), m_myListsFolder);

    postMessage(HWND_BROADCAST, registerWindowMessage(CloseQuoteboardsMessage()), 0, 0);

    if (!CloseNewsProgram(kNewsWindowName)) {
        afxMessageBox(QStringLiteral("Failed to Close News Application"), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Only now is the end certain.
    ReleaseForExit();
    unsetCursor();
    QDialog::done(QDialog::Rejected);
    return true;
}

void CBkAppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int edge = GetCurrentEdge();
    if (edge == ABE_FLOAT || edge == ABE_UNKNOWN)
        CTallybarPainter::PaintFloating(p, rect(), m_settings, FeedStateText(), m_connected);
    else
        CTallybarPainter::PaintDocked(p, rect(), edge == 0 || edge == 2, m_settings);
}

void CBkAppBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setCursor(Qt::ClosedHandCursor);
    CAppBar::mousePressEvent(event);
}

void CBkAppBar::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    CAppBar::mouseReleaseEvent(event);
}
