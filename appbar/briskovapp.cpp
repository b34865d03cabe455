#include "appbar/briskovapp.h"

#include "appbar/briskovappbar.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <sys/socket.h>
#include <unistd.h>

using namespace halv;

namespace {
bool hasSwitch(const QStringList& arguments, QLatin1StringView name)
{
    for (const QString& argument : arguments)
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/')))
            && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

CBriskovApp::CBriskovApp(const QStringList& arguments) : m_arguments(arguments) {}

bool CBriskovApp::IsEmbeddingStart(const QStringList& arguments)
{
    return hasSwitch(arguments, QLatin1StringView("Embedding"));
}

bool CBriskovApp::IsAutomationStart(const QStringList& arguments)
{
    return hasSwitch(arguments, QLatin1StringView("Automation"));
}

bool CBriskovApp::IsSuiteRunning() { return Corewell::IsSuiteRunning(0); }

bool CBriskovApp::SocketInit()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

bool CBriskovApp::OleInit()
{
    // Controls are found through the class part of the registry store.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, QString(), KeyRead, &key) != kRegSuccess)
        return false;
    RegCloseKey(key);
    return true;
}

bool CBriskovApp::InitInstance()
{
    if (IsSuiteRunning()) {
        messageBox(nullptr, QStringLiteral("Can only run one instance of HalvNyro at a time"),
                   QStringLiteral("Error"), MB_ICONERROR | MB_OK);
        return false;
    }
    if (!SocketInit()) {
        afxMessageBox(QStringLiteral("Windows sockets initialization failed."), MB_OK);
        return false;
    }
    if (!OleInit()) {
        afxMessageBox(QStringLiteral("OLE initialization failed.  Make sure that the OLE libraries are the "
                                     "correct version."),
                      MB_OK);
        return false;
    }
    // The program serves no objects of its own: such a start only answers.
    if (IsEmbeddingStart(m_arguments) || IsAutomationStart(m_arguments))
        return true;
    m_exitCode = RunBar();
    return false;
}

int CBriskovApp::RunBar()
{
    CBriskovAppBar bar;
    bar.setModal(true);
    // The bar's own loop: it ends when the bar closes, or with the code of a
    // quit request (the version mismatch), as a modal dialog's loop does.
    QEventLoop loop;
    QObject::connect(&bar, &QDialog::finished, &loop, [&loop] { loop.exit(0); });
    bar.show();
    return loop.exec();
}
