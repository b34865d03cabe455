#pragma once

// The bar's open workspace: launching a workspace through the bar, and
// restoring, minimising and closing it as a whole. It keeps the state, the
// popups it opened and the watch list program windows it found.

#include "appbar/workspacelauncher.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

class CWorkspaceSession {
public:
    enum State { None = 0, Shown = 1, Minimized = 2 };

    // Bar commands.
    static constexpr unsigned ID_WORKSPACE_MANAGER = 22785;
    static constexpr unsigned ID_WORKSPACE_MINIMIZE = 22786;
    static constexpr unsigned ID_WORKSPACE_CLOSE = 22787;
    static constexpr unsigned ID_WORKSPACE_RESTORE = 22788;
    static constexpr unsigned ID_AUTOLAUNCH_OPTIONS = 22775;
    static constexpr unsigned ID_WORKSPACES_BUTTON = 20001;

    // Window searches after starting the watch list program, and their pause.
    static constexpr int kWindowSearches = 1000;
    static constexpr int kWindowSearchPauseMs = 5;

    explicit CWorkspaceSession(WorkspaceLauncher& launcher);

    // 0, or -1 when the workspace has no applications or does not exist.
    int LaunchWorkspace(const QString& name);
    void RestoreWorkspace();
    void MinimizeWorkspace();
    // False when the news program refused to close (the state stays).
    bool CloseWorkspace();
    // The bar tells of every popup that closed.
    void PopupClosed(halv::Hwnd popup);

    // Runs the Workspace Manager; OK launches the chosen workspace. The
    // launch result, or nullopt when nothing was launched.
    std::optional<int> OnWorkspaceManager(QWidget* parent);

    State state() const { return m_state; }
    const QList<halv::Hwnd>& popups() const { return m_popups; }
    const QList<halv::Hwnd>& watchListWindows() const { return m_windows; }

    // Which workspace entries are enabled in the menus for a state.
    struct Enabled {
        bool restore = false;
        bool minimize = false;
        bool close = false;
    };
    static Enabled EnabledCommands(State state);

    // The popup a workspace application opens in, or nullopt for one that is
    // not a popup.
    static std::optional<WorkspacePopup> PopupFor(int code, const QString& parameter, bool barOnTop);

    static const QString& NewsWindowName(); // "Workspace"

private:
    void Launch(int code, const QString& parameter);
    void StartWatchList(const QString& parameter);
    void ShowAll(halv::ShowCommand popups, halv::ShowCommand windows);

    WorkspaceLauncher& m_launcher;
    State m_state = None;
    QList<halv::Hwnd> m_popups;
    QList<halv::Hwnd> m_windows;
};
