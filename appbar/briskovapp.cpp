#include "appbar/briskovapp.h"

#include "appbar/briskovappbar.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/endsignals.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <sys/socket.h>
#include <unistd.h>

using namespace halv;

namespace {
// How long the end waits for the windows the exit closed; each goes within
// a few turns once its questions ended, so this is only a safety limit.
constexpr int kClosedWindowsLimitMs = 30000;

bool isSwitch(const QString& argument, QLatin1StringView name)
{
    return (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/')))
           && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

bool hasSwitch(const QStringList& arguments, QLatin1StringView name)
{
    for (const QString& argument : arguments)
        if (isSwitch(argument, name))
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

QString CBriskovApp::UnknownArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (!isSwitch(argument, QLatin1StringView("Embedding")) && !isSwitch(argument, QLatin1StringView("Automation")))
            return argument;
    return QString();
}

QString CBriskovApp::UsageText()
{
    return QStringLiteral(
        "Usage: halvnyro [-Embedding | -Automation]\n"
        "The application bar of the suite: it starts and supervises the feed client nyrolink\n"
        "and launches the suite's applications. One instance runs at a time.\n"
        "\n"
        "  -Embedding, /Embedding    start for embedding: answer and end, showing nothing\n"
        "  -Automation, /Automation  the same for automation (the switches ignore case)\n"
        "  -h, --help                this text\n"
        "  --version                 the suite's version\n"
        "\n"
        "Settings live in one registry file, $HALV_REGISTRY when set, otherwise\n"
        "$XDG_CONFIG_HOME/halv/registry.db (~/.config/halv/registry.db). Lists and other\n"
        "files go to \"Halv\" in $HALV_DOCUMENTS, otherwise in the desktop's documents folder.\n");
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
    // A damaged or unreadable settings file is named with its cause here,
    // before anything reads defaults from it or writes into it.
    QString problem;
    if (!RegistryStore::check(&problem)) {
        messageBox(nullptr, QStringLiteral("HalvNyro cannot use its settings.\n\n%1.\n\n%2")
                                .arg(problem, RegistryStore::problemAdvice()),
                   QStringLiteral("Error"), MB_ICONERROR | MB_OK);
        m_exitCode = 1;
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
    // A session's end (SIGTERM) or Ctrl+C is the bar's own Exit: its values
    // and every window's are written before the process goes.
    const EndSignals ending([&bar](int signal) { bar.OnEndSignal(signal); });
    // The bar's own loop: it ends when the bar closes, or with the code of a
    // quit request (the version mismatch), as a modal dialog's loop does. The
    // bar itself stays modeless: the popups of this process take input too.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&bar, &QDialog::finished, &loop, [&loop, &finished] {
        finished = true;
        loop.exit(0);
    });
    bar.show();
    // An end that came while the bar started (a signal while it registered
    // its controls) has finished it already: the loop's exit came before the
    // loop, and the loop would run for ever.
    const int code = finished ? 0 : loop.exec();
    // The windows the exit closed end while the bar, their owner, is still
    // there: a window that waited for its question to end closes now, and
    // each control finishes its close (a portfolio keeps its files) and
    // saves its settings before the process goes.
    bar.WaitForClosedWindows(kClosedWindowsLimitMs);
    return code;
}
