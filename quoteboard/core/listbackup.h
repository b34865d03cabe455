#pragma once

// The automatic backup's count and the copy of every list into the backup
// folder, without dialogs.

#include <QString>

#include <cstdint>

namespace halv {

class CListBackup {
public:
    // One list opened or started. The first two events of a process do not
    // count; every later one adds 1 to runCounts. True when the backup is
    // due: auto backup on and runCounts at least the interval.
    bool CountEvent(uint32_t& runCounts, bool autoBackup, uint32_t interval);
    int Events() const { return m_events; }

    // Copies every ".wat" (in any case) of from into to, overwriting files
    // of the same name; each copy is whole or the old one stays. A folder
    // copied onto itself is refused, and what stands at a list's name and is
    // no file is left. False, with the reasons in error (one a line), when
    // to is not a folder or a list fails; the other lists are still copied.
    static bool CopyLists(const QString& from, const QString& to, QString* error = nullptr);

private:
    int m_events = 0;
};

} // namespace halv
