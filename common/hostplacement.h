#pragma once

// Where a control's host window was, in the control's settings key: its
// client rectangle as 16 bytes (left, top, right, bottom, little-endian)
// under a name, and whether it was maximized under the name + ".Maximized".

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

namespace halv {

class HostPlacement {
public:
    // The rectangle as it was stored; none when the value is missing or is
    // not 16 bytes of binary.
    static std::optional<QRect> ReadStoredRect(const QString& key, const QString& name);
    // The same, brought back onto this screen.
    static std::optional<QRect> ReadRect(const QString& key, const QString& name);
    // The stored maximized flag; 0 when it is missing or not a DWORD.
    static uint32_t ReadMaximizedFlag(const QString& key, const QString& name);
    static bool ReadMaximized(const QString& key, const QString& name);

    // The rectangle a host is kept at: its normal one while it is maximized
    // or minimized.
    static QRect RestoredRect(const QWidget& host);

    // False when the store refused a value.
    static bool WriteRect(const QString& key, const QString& name, const QRect& rect);
    static bool Write(const QString& key, const QString& name, const QRect& rect, bool maximized);
    // The host's restored rectangle and its maximized flag, under each of the names.
    static void Save(const QWidget& host, const QString& key, const QStringList& names);
    // Both values of a name.
    static void Forget(const QString& key, const QString& name);
};

} // namespace halv
