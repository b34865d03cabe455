#pragma once

// The top-level windows of this process as other processes see them: handle,
// caption and show state. The UI thread keeps it current; the bus thread
// answers queries from it, so a peer's search never waits for our UI thread.

#include "platform/windowmessages.h"

#include <QList>
#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace halv {

struct WindowRecord {
    Hwnd handle = kNoWindow;
    QString caption;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
};

class CaptionTable {
public:
    // Adds or updates a window; a closed one that is shown again is back.
    void put(const WindowRecord& record);
    // Closed: no longer found nor a window, though its object may live on.
    void close(Hwnd handle);
    // Destroyed: forgotten.
    void remove(Hwnd handle);

    // The first window (oldest handle) whose caption is exactly `caption`.
    // An empty caption finds nothing.
    std::optional<WindowRecord> find(const QString& caption) const;
    std::optional<WindowRecord> get(Hwnd handle) const;
    bool isClosed(Hwnd handle) const;
    QList<WindowRecord> all() const;

private:
    mutable std::mutex mutex_;
    std::map<Hwnd, WindowRecord> records_;
    std::set<Hwnd> closed_;
};

} // namespace halv
