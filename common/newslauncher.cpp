/*
 * Looks up a news window by its caption on the window bus, then steers it or starts the program
 * for it. A symbol travels in two steps, a registry value and then a posted message that tells the
 * window to read it; closing uses a sent message and checks that the window went. The message
 * numbers, last process id and program path are shared by all launcher objects, which hold no
 * state of their own.
 */
#include "common/newslauncher.h"
#include "common/commonlog.h"
#include "feedwire/suiteconstants.h"

#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QProcess>
#include <atomic>

using namespace halv;

namespace {

// Process-wide, as the launcher objects are built on the stack where needed.
std::atomic<MsgId> g_changeSymbolMessage{0};
std::atomic<MsgId> g_closeNewsAppMessage{0};
std::atomic<qint64> g_lastStarted{0};

QString& programOverride()
{
    static QString path;
    return path;
}

void registerMessages()
{
    g_changeSymbolMessage = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE"));
    g_closeNewsAppMessage = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE"));
}

} // namespace

CNewsLauncher::CNewsLauncher()
{
    registerMessages();
}

MsgId CNewsLauncher::ChangeSymbolMessage()
{
    // 0 means not registered yet, so this static call works before any launcher has been built.
    if (g_changeSymbolMessage == 0)
        registerMessages();
    return g_changeSymbolMessage;
}

MsgId CNewsLauncher::CloseNewsAppMessage()
{
    if (g_closeNewsAppMessage == 0)
        registerMessages();
    return g_closeNewsAppMessage;
}

QString CNewsLauncher::NewsCaption(const QString& name)
{
    const QString title = QStringLiteral("Nyro - News");
    return name.isEmpty() ? title : name + QStringLiteral(" ~ ") + title;
}

QStringList CNewsLauncher::NewsArguments(const QString& name, const QString& symbol)
{
    QStringList args;
    // An empty value takes its flag with it, or "-s" would swallow the "-n" after it.
    if (!symbol.isEmpty())
        args << QStringLiteral("-s") << symbol;
    if (!name.isEmpty())
        args << QStringLiteral("-n") << name;
    return args;
}

QString CNewsLauncher::NewsProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/news");
}

void CNewsLauncher::SetNewsProgram(const QString& path)
{
    programOverride() = path;
}

qint64 CNewsLauncher::LastStartedProcess()
{
    return g_lastStarted;
}

QString CNewsLauncher::HandOffKey()
{
    return halv::kNewsKey;
}

QString CNewsLauncher::HandOffValueName()
{
    return QStringLiteral("SharedMemory");
}

bool CNewsLauncher::HandOff(Hwnd window, const QString& symbol)
{
    // The size counts UTF-8 bytes, not characters: "é" alone is 2, so 3 are written with the zero.
    const QByteArray text = symbol.toUtf8();
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, HandOffKey(), KeyRead | KeyWrite, &key) != kRegSuccess) {
        afxMessageBox(QStringLiteral("Failed to Create Shared Memory"), MB_OK | MB_ICONSTOP);
        return false;
    }
    // The text with its terminating zero, length + 1 bytes.
    const RegStatus written =
        RegSetValueEx(key, HandOffValueName(), REG_SZ_T, text.constData(), uint32_t(text.size() + 1));
    // Closed before the result is looked at, so the failure path releases the key too.
    RegCloseKey(key);
    if (written != kRegSuccess) {
        afxMessageBox(QStringLiteral("Failed to Write to Shared Memory"), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Posted only after the value is written, so the window finds the new symbol there. True means
    // posted, not that the window has taken it.
    postMessage(window, ChangeSymbolMessage(), 1, LParam(text.size() + 1));
    return true;
}

bool CNewsLauncher::LaunchNews(const QString& name, const QString& symbol)
{
    const QString caption = NewsCaption(name);
    const Hwnd window = WindowBus::instance().findWindow(caption);
    // Without a name a new program is started even when an unnamed window is already open.
    if (window != kNoWindow && !name.isEmpty())
        return HandOff(window, symbol);

    // Its own arguments, by full path: nothing in the symbol or the name can
    // add options, commands or another program.
    qint64 pid = 0;
    if (!QProcess::startDetached(NewsProgram(), NewsArguments(name, symbol), QString(), &pid)) {
        qCWarning(lcCommon, "news program %s could not be started", qUtf8Printable(NewsProgram()));
        return false;
    }
    // Set only after a successful start; a failed one keeps the earlier id.
    g_lastStarted = pid;
    return true;
}

bool CNewsLauncher::ChangeNewsSymbol(const QString& name, const QString& symbol)
{
    const Hwnd window = WindowBus::instance().findWindow(NewsCaption(name));
    // No window to steer counts as success, so false here means the hand-off itself failed.
    if (window == kNoWindow || name.isEmpty())
        return true;
    return HandOff(window, symbol);
}

bool CNewsLauncher::CloseNewsApp(const QString& name)
{
    WindowBus& bus = WindowBus::instance();
    const QString caption = NewsCaption(name);
    // Several windows may share the caption, so it is looked up again after each close. A window
    // that survives its message ends the loop, as the lookup could otherwise return it forever.
    for (Hwnd window = bus.findWindow(caption); window != kNoWindow; window = bus.findWindow(caption)) {
        sendMessage(window, CloseNewsAppMessage(), 0, 0);
        if (bus.isWindow(window))
            return false;
    }
    return true;
}
