/*
 * Answers the launcher interface without real windows: a handle is just a number from next(), and
 * IsWindow() goes by whether it is in the live set. Popups enter both that set and the bar's own
 * list when opened, and leave both when destroyed. Requests such as opening a popup or running a
 * command go as text into one list, so tests can compare their order; searches, pauses and window
 * operations have lists of their own. Tests steer the answers through public flags, a caption
 * table and two optional callbacks.
 */
#pragma once

// A bar stand-in for the workspace tests: records what a workspace asks of
// the bar and plays the windows it opens.

#include "appbar/workspacelauncher.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <set>
#include <vector>

class FakeLauncher : public WorkspaceLauncher {
public:
    struct Shown {
        halv::Hwnd window;
        halv::ShowCommand command;
    };

    void EnableBar(bool enable) override { calls.append(enable ? "enable" : "disable"); }
    bool IsAlwaysOnTop() const override { return onTop; }
    // Neither fills the destroyed list nor calls onPopupDestroyed, so a test can tell this sweep
    // from popups closed one by one.
    void DestroyAllPopups() override
    {
        calls.append("destroy all");
        for (halv::Hwnd popup : barPopups)
            live.erase(popup);
        barPopups.clear();
    }
    halv::Hwnd OpenPopup(const WorkspacePopup& popup) override
    {
        opened.push_back(popup);
        calls.append("popup " + popup.caption);
        const halv::Hwnd h = next();
        barPopups.append(h);
        return h;
    }
    halv::Hwnd RunCommand(unsigned commandId) override
    {
        calls.append(QStringLiteral("command %1").arg(commandId));
        if (commandId == 20005) { // the portfolio opens in a popup
            const halv::Hwnd h = next();
            barPopups.append(h);
            return h;
        }
        return halv::kNoWindow;
    }
    void SetPendingNewsName(const QString& name) override { calls.append("news name " + name); }
    bool StartWatchList(const QString& fileArgument) override
    {
        calls.append("start " + fileArgument);
        return startsWatchList;
    }
    void ShowWorkspacesMenu() override { calls.append("menu"); }
    bool CloseNews(const QString& name) override
    {
        calls.append("close news " + name);
        return newsCloses;
    }
    // The popup is out of both sets before the callback runs, so code called from there already
    // sees it gone.
    void DestroyPopup(halv::Hwnd popup) override
    {
        destroyed.append(popup);
        live.erase(popup);
        barPopups.removeAll(popup);
        if (onPopupDestroyed)
            onPopupDestroyed(popup);
    }

    // Shares its list with ShowWindow(), which keeps the order between popups and other windows.
    void ShowPopup(halv::Hwnd popup, halv::ShowCommand command) override { shown.push_back({popup, command}); }

    // A callback, once set, replaces the caption table entirely; it can, for example, let a window
    // turn up only on a later search.
    halv::Hwnd FindWindow(const QString& caption) override
    {
        searches.append(caption);
        return findWindow ? findWindow(caption) : captions.value(caption, halv::kNoWindow);
    }
    bool IsWindow(halv::Hwnd window) override { return live.count(window) > 0; }
    // Reports success even for a handle that is no longer live.
    bool ShowWindow(halv::Hwnd window, halv::ShowCommand command) override
    {
        shown.push_back({window, command});
        return true;
    }
    bool PostRegisteredMessage(halv::Hwnd window, const QString& name) override
    {
        posted.append({window, name});
        return true;
    }
    // Only notes the time, so tests do not really wait.
    void Pause(int ms) override { pauses.append(ms); }

    // A window of another program, found by its caption.
    halv::Hwnd addWindow(const QString& caption)
    {
        // Stays out of barPopups, so DestroyAllPopups() leaves it alive.
        const halv::Hwnd h = next();
        captions.insert(caption, h);
        return h;
    }

    halv::Hwnd next()
    {
        // Counts up before use, so the first handle is 101, and a destroyed handle is not handed
        // out again.
        const halv::Hwnd h{++serial};
        live.insert(h);
        return h;
    }

    bool onTop = true;
    bool startsWatchList = true;
    bool newsCloses = true;
    QStringList calls;
    std::vector<WorkspacePopup> opened;
    QList<halv::Hwnd> barPopups;
    QList<halv::Hwnd> destroyed;
    std::set<halv::Hwnd> live;
    QHash<QString, halv::Hwnd> captions;
    QStringList searches;
    std::vector<Shown> shown;
    QList<QPair<halv::Hwnd, QString>> posted;
    QList<int> pauses;
    std::function<halv::Hwnd(const QString&)> findWindow;
    std::function<void(halv::Hwnd)> onPopupDestroyed;

private:
    quint64 serial = 100;
};
