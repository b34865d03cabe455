#pragma once

// The windows of this process as other processes see them: handle, caption
// and show state. The UI thread keeps it current; the bus thread answers
// queries from it, so a peer's search never waits for our UI thread.

#include <QList>
#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace halv {

struct WindowRecord {
    quint64 handle = 0;
    QString caption;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
};

class WindowTable {
public:
    void put(const WindowRecord& record);
    void remove(quint64 handle);

    // The first window (lowest handle) whose caption is exactly `caption`.
    // An empty caption finds nothing.
    std::optional<WindowRecord> find(const QString& caption) const;
    std::optional<WindowRecord> get(quint64 handle) const;
    QList<WindowRecord> all() const;

private:
    mutable std::mutex mutex_;
    std::map<quint64, WindowRecord> records_;
};

} // namespace halv
