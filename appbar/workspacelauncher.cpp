#include "appbar/workspacelauncher.h"

#include <QEventLoop>
#include <QTimer>

using namespace halv;

Hwnd WorkspaceLauncher::FindWindow(const QString& caption)
{
    return WindowBus::instance().findWindow(caption);
}

bool WorkspaceLauncher::IsWindow(Hwnd window)
{
    return WindowBus::instance().isWindow(window);
}

bool WorkspaceLauncher::ShowWindow(Hwnd window, ShowCommand command)
{
    return WindowBus::instance().showWindow(window, command);
}

bool WorkspaceLauncher::PostRegisteredMessage(Hwnd window, const QString& name)
{
    return postMessage(window, registerWindowMessage(name), 0, 0);
}

void WorkspaceLauncher::Pause(int ms)
{
    // The bus answers searches on this thread, so keep its events flowing
    // while the new program starts.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
