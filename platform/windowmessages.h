#pragma once

// Numbered messages between windows and threads of one process: window
// handles, send and post, thread messages, timers and registered messages.
// Message numbers keep the platform's values because the suite's private
// messages are defined as offsets from them and peers see them.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace halv {

// A window handle: the process id in the high half and a per-process serial in
// the low half, so a handle is never reused within a process and a handle of
// another process can be told apart (and routed by the window bus).
enum class Hwnd : std::uint64_t {};

using MsgId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using ThreadId = std::uint32_t;
using TimerId = std::uintptr_t;

inline constexpr Hwnd kNoWindow{};
// Every window that receives broadcasts, here and (through the bus) elsewhere.
inline constexpr Hwnd HWND_BROADCAST{0xFFFF};

inline constexpr MsgId WM_NULL = 0x0000;
inline constexpr MsgId WM_CREATE = 0x0001;
inline constexpr MsgId WM_DESTROY = 0x0002;
inline constexpr MsgId WM_SIZE = 0x0005;
inline constexpr MsgId WM_ACTIVATE = 0x0006;
inline constexpr MsgId WM_SETFOCUS = 0x0007;
inline constexpr MsgId WM_SETTEXT = 0x000C;
inline constexpr MsgId WM_GETTEXT = 0x000D;
inline constexpr MsgId WM_PAINT = 0x000F;
inline constexpr MsgId WM_CLOSE = 0x0010;
inline constexpr MsgId WM_QUIT = 0x0012;
inline constexpr MsgId WM_ERASEBKGND = 0x0014;
inline constexpr MsgId WM_SHOWWINDOW = 0x0018;
inline constexpr MsgId WM_SETTINGCHANGE = 0x001A;
inline constexpr MsgId WM_SETCURSOR = 0x0020;
inline constexpr MsgId WM_GETMINMAXINFO = 0x0024;
inline constexpr MsgId WM_SETFONT = 0x0030;
inline constexpr MsgId WM_GETFONT = 0x0031;
inline constexpr MsgId WM_COPYDATA = 0x004A;
inline constexpr MsgId WM_NOTIFY = 0x004E;
inline constexpr MsgId WM_HELP = 0x0053;
inline constexpr MsgId WM_CONTEXTMENU = 0x007B;
inline constexpr MsgId WM_KEYDOWN = 0x0100;
inline constexpr MsgId WM_KEYUP = 0x0101;
inline constexpr MsgId WM_CHAR = 0x0102;
inline constexpr MsgId WM_SYSKEYDOWN = 0x0104;
inline constexpr MsgId WM_COMMAND = 0x0111;
inline constexpr MsgId WM_SYSCOMMAND = 0x0112;
inline constexpr MsgId WM_TIMER = 0x0113;
inline constexpr MsgId WM_INITMENU = 0x0116;
inline constexpr MsgId WM_MOUSEMOVE = 0x0200;
inline constexpr MsgId WM_LBUTTONDOWN = 0x0201;
inline constexpr MsgId WM_LBUTTONUP = 0x0202;
inline constexpr MsgId WM_RBUTTONDOWN = 0x0204;
inline constexpr MsgId WM_USER = 0x0400;
inline constexpr MsgId WM_APP = 0x8000;
// Registered messages take ids from this range.
inline constexpr MsgId kFirstRegisteredMessage = 0xC000;
inline constexpr MsgId kLastRegisteredMessage = 0xFFFF;

// --- windows ---------------------------------------------------------------

// Same thread: calls the window procedure now. Other thread: queues the call on
// the window's thread and blocks until it returns; while blocked, messages sent
// to this thread's windows are still handled, so two threads sending to each
// other do not deadlock. 0 when the window is gone or goes before it is reached.
LResult sendMessage(Hwnd window, MsgId msg, WParam wParam = 0, LParam lParam = 0);

// As sendMessage, but gives up after timeoutMs; false on timeout or when the
// window is gone. A call that timed out is not made later.
bool sendMessageTimeout(Hwnd window, MsgId msg, WParam wParam, LParam lParam, int timeoutMs,
                        LResult* result = nullptr);

// As sendMessage, for a sender that may have to stop waiting: while the call
// has not started on the window's thread, stop() is asked every checkMs and
// true gives it up (false returned; the call is never made). A call that has
// started is always waited for, so lParam stays the sender's until it ends.
bool sendMessageUnlessStopped(Hwnd window, MsgId msg, WParam wParam, LParam lParam,
                              const std::function<bool()>& stop, int checkMs, LResult* result = nullptr);
// Queues the message on the window's thread; false when the window is gone.
// A queued message whose window goes before delivery is dropped.
bool postMessage(Hwnd window, MsgId msg, WParam wParam = 0, LParam lParam = 0);

bool isWindow(Hwnd window);

std::uint32_t processOfWindow(Hwnd window);

// --- threads ---------------------------------------------------------------

// The calling thread's id: the system's thread id, unique among the running
// threads of every process, as receivers of broadcasts compare it.
ThreadId currentThreadId();

// Queues a thread message for the thread; false when it has no message queue
// (the main thread and every MessageThread have one). WM_QUIT ends the
// thread's event loop (the application's on the main thread).
bool postThreadMessage(ThreadId thread, MsgId msg, WParam wParam = 0, LParam lParam = 0);

// Posts WM_QUIT to the calling thread.
void postQuitMessage(int exitCode);

// Gives the calling thread a message queue, with a handler for its thread
// messages (returns true when handled). The main thread gets one at start-up;
// this sets its handler.
using ThreadMessageHandler = std::function<bool(MsgId, WParam, LParam)>;
void attachThreadQueue(ThreadMessageHandler handler = {});

// --- timers ----------------------------------------------------------------

// WM_TIMER (wParam = id) to the window every ms milliseconds; a running timer
// with the same id is replaced. Only the window's own thread may set or kill
// its timers. Returns id, or 0 on failure (no window, other thread, id 0).
TimerId setTimer(Hwnd window, TimerId id, unsigned ms);
bool killTimer(Hwnd window, TimerId id);

// A timer of the calling thread's queue: WM_TIMER (wParam = the returned id)
// as a thread message. 0 when the thread has no queue.
TimerId setThreadTimer(unsigned ms);
bool killThreadTimer(TimerId id);

// --- registered messages ---------------------------------------------------

// The same id for the same name, ignoring case, in 0xC000..0xFFFF; 0 for an
// empty name. Ids follow from the names, so processes mostly agree on them.
MsgId registerWindowMessage(const QString& name);
// The name as first registered, or empty for an id never handed out.
QString registeredMessageName(MsgId id);

// --- other processes -------------------------------------------------------

// What to do with handles of other processes and with broadcasts beyond this
// process. Unset members make such calls fail (or reach only local windows).
struct ForeignWindowHooks {
    std::function<bool(Hwnd, MsgId, WParam, LParam)> post;
    std::function<std::optional<LResult>(Hwnd, MsgId, WParam, LParam)> send;
    std::function<bool(Hwnd)> isWindow;
    std::function<void(MsgId, WParam, LParam)> broadcast;
};
// Gives back the hooks it replaces.
ForeignWindowHooks setForeignWindowHooks(ForeignWindowHooks hooks);

} // namespace halv
