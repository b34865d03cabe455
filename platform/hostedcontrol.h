#pragma once

// A control hosted by ProgID: a widget that a control library creates inside
// its host window. The host talks to it by property puts with dispatch ids
// and by numbered messages to its window handle; the control may retitle and
// resize the host window it lives in.

#include "platform/windowhandle.h"
#include "platform/windowmessages.h"

#include <QVariant>
#include <QWidget>
#include <cstdint>

namespace halv {

// Status codes of control calls, with the platform's numbers (negative = failed).
using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003u);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
inline constexpr HResult SELFREG_E_CLASS = static_cast<HResult>(0x80040201u);
inline constexpr bool succeeded(HResult hr) { return hr >= 0; }

using DispId = std::int32_t;
// The properties every symbol control of the suite has. The ticker takes its
// resize flag at 5; hosts pick the id by application.
inline constexpr DispId kDispStockSymbol = 1;
inline constexpr DispId kDispResizeParentWindow = 2;

// Messages a host sends to its control's window.
inline constexpr MsgId WM_POPUP_RETURN_KEY = 0x80CF;     // Enter pressed in the host; 0, 0
inline constexpr MsgId WM_POPUP_SETTINGCHANGE = 0x80F9;  // a posted setting change, as received

class HostedControl : public QWidget {
    Q_OBJECT
public:
    // The control is a child of host and fills the area the host gives it.
    explicit HostedControl(QWidget* host);
    ~HostedControl() override;

    // The control's window handle, for the host's numbered messages.
    Hwnd hwnd() const { return m_window.hwnd(); }

    // Sets a property by dispatch id: DISP_E_MEMBERNOTFOUND for an id the
    // control does not have, DISP_E_TYPEMISMATCH for a value it cannot take.
    virtual HResult putProperty(DispId id, const QVariant& value) = 0;

    // The top-level window that hosts the control (the one to retitle or
    // resize), or null while the control has no parent.
    QWidget* hostWindow() const;

protected:
    // Numbered messages to the control's window; 0 unless handled.
    virtual LResult controlMessage(MsgId msg, WParam wParam, LParam lParam);
    // Stops message delivery; a derived control whose controlMessage uses its
    // own members calls this first in its destructor.
    void destroyHandle() { m_window.destroyWindow(); }

private:
    WindowHandle m_window;
};

} // namespace halv
