#pragma once

// What a workspace needs of the application bar that opens it. The bar
// implements the pure functions with its own launching; the window
// operations default to the window bus, which a test may replace.

#include "common/workspacepopup.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"

#include <QString>

class WorkspaceLauncher {
public:
    virtual ~WorkspaceLauncher() = default;

    // Enables or disables the bar while a workspace opens.
    virtual void EnableBar(bool enable) = 0;
    // The bar's always-on-top flag, which its popups take.
    virtual bool IsAlwaysOnTop() const = 0;
    // Destroys every popup of the bar's popup list whose window exists.
    virtual void DestroyAllPopups() = 0;
    // Creates the popup modeless on the desktop and adds it to the bar's
    // popup list; its handle, or kNoWindow when it could not be made.
    virtual halv::Hwnd OpenPopup(const WorkspacePopup& popup) = 0;
    // Runs a bar command: portfolio 20005, news 20013, scanner 20022,
    // broadcast message 20091. The handle of a popup it opened, if any.
    virtual halv::Hwnd RunCommand(unsigned commandId) = 0;
    // The news window name the next news command uses ("Workspace").
    virtual void SetPendingNewsName(const QString& name) = 0;
    // Starts the watch list program on a list file ("Tech.wat"); false when
    // it could not be started.
    virtual bool StartWatchList(const QString& fileArgument) = 0;
    // Shows the Workspaces menu of the toolbar button.
    virtual void ShowWorkspacesMenu() = 0;
    // Asks the news program of that window name to close; false when it refuses.
    virtual bool CloseNews(const QString& name) = 0;
    // Destroys one popup; the bar then reports it closed (PopupClosed).
    virtual void DestroyPopup(halv::Hwnd popup) = 0;
    // Shows, minimises or restores one of the bar's popups.
    virtual void ShowPopup(halv::Hwnd popup, halv::ShowCommand command) = 0;

    // Window operations on any suite window (the watch list programs, the
    // news program), by the handles the window bus gives.
    virtual halv::Hwnd FindWindow(const QString& caption);
    virtual bool IsWindow(halv::Hwnd window);
    virtual bool ShowWindow(halv::Hwnd window, halv::ShowCommand command);
    virtual bool PostRegisteredMessage(halv::Hwnd window, const QString& name);
    // The pause between two window searches after a program start.
    virtual void Pause(int ms);
};
