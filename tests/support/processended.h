#pragma once

// Whether a process of any parent has ended: it is gone, or a zombie nobody
// reaps yet (a program another program started detached).

#include <QFile>
#include <QString>

#include <cstdint>

namespace halvtest {

inline bool processEnded(std::uint32_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace halvtest
