#pragma once

// A window's handle: gives the window an Hwnd that other code and other
// threads address with sendMessage, postMessage and setTimer. A window owns
// one as a member (with a procedure) or derives from it (overriding
// windowProc). The handle belongs to the thread that creates it; messages to
// it run there, and only that thread destroys it.

#include "platform/windowmessages.h"

#include <QPointer>
#include <functional>
#include <map>

namespace halv {

class WindowTable;

class WindowHandle {
public:
    using Procedure = std::function<LResult(MsgId, WParam, LParam)>;

    WindowHandle();
    explicit WindowHandle(Procedure procedure);
    virtual ~WindowHandle();
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    // kNoWindow once destroyed.
    Hwnd hwnd() const { return m_hwnd; }
    // The handle stops being a window now: posts still queued for it are
    // dropped, pending sends answer 0, timers stop. A derived window whose
    // procedure uses its own members calls this first in its destructor.
    void destroyWindow();

    void setProcedure(Procedure procedure);
    // The object whose code the procedure runs (the widget that holds the
    // handle): a question asked inside a message belongs to its window.
    void setOwner(QObject* owner) { m_owner = owner; }
    QObject* owner() const { return m_owner; }
    // Whether posts to HWND_BROADCAST reach this window (on by default; off
    // for child windows, which the platform does not broadcast to).
    void setReceivesBroadcasts(bool on);

    TimerId setTimer(TimerId id, unsigned ms);
    bool killTimer(TimerId id);

protected:
    // The window procedure; by default calls the procedure, or returns 0.
    virtual LResult windowProc(MsgId msg, WParam wParam, LParam lParam);
    // Sees each posted message (never a sent one) before the window
    // procedure; true means handled, and the procedure is not called.
    virtual bool preTranslateMessage(MsgId msg, WParam wParam, LParam lParam);

private:
    friend class WindowTable;
    class Receiver;

    Hwnd m_hwnd{};
    Receiver* m_receiver = nullptr;
    Procedure m_procedure;
    QPointer<QObject> m_owner;
    std::map<TimerId, int> m_timers; // our id -> the receiver's Qt timer id
};

} // namespace halv
