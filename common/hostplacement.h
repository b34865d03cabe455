#pragma once

// Where a control's host window was, in the control's settings key: its
// client rectangle as 16 bytes (left, top, right, bottom, little-endian)
// under a name, and whether it was maximized under the name + ".Maximized".

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace halv {

class HostPlacement {
public:
    // The stored rectangle, brought back onto this screen; none when the
    // value is missing or is not 16 bytes of binary.
    static std::optional<QRect> ReadRect(const QString& key, const QString& name);
    static bool ReadMaximized(const QString& key, const QString& name);
    // The host's rectangle (its normal one while maximized or minimized) and
    // its maximized flag, under each of the names.
    static void Save(const QWidget& host, const QString& key, const QStringList& names);
};

} // namespace halv
