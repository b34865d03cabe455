#include "platform/messagetext.h"

#include <QCoreApplication>
#include <mutex>
#include <set>

namespace halv {

namespace {

std::mutex g_mutex;
std::set<const QString*> g_inDelivery;

void deliver(Hwnd window, MsgId msg, const QString& text, LParam lParam)
{
    if (!isWindow(window))
        return;
    const QString copy = text; // lives for the length of the call
    {
        std::lock_guard lock(g_mutex);
        g_inDelivery.insert(&copy);
    }
    sendMessage(window, msg, reinterpret_cast<WParam>(&copy), lParam);
    std::lock_guard lock(g_mutex);
    g_inDelivery.erase(&copy);
}

} // namespace

bool MessageText::post(Hwnd window, MsgId msg, const QString& text, LParam lParam)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !isWindow(window))
        return false;
    // Delivered from the application's thread as a send, so the text lives
    // exactly as long as the window procedure runs.
    QMetaObject::invokeMethod(
        app, [window, msg, text, lParam] { deliver(window, msg, text, lParam); },
        Qt::QueuedConnection);
    return true;
}

const QString* MessageText::text(WParam wParam)
{
    const auto* candidate = reinterpret_cast<const QString*>(wParam);
    std::lock_guard lock(g_mutex);
    return g_inDelivery.count(candidate) != 0 ? candidate : nullptr;
}

} // namespace halv
