#pragma once

// What nyrolink's --log file holds for one of its ports.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace halvtest {

// The lines clients sent to port, without their port and connection; a
// connection's opening and closing read "+" and "-".
inline QList<QByteArray> LoggedLines(const QString& logPath, quint16 port)
{
    QList<QByteArray> out;
    QFile file(logPath);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& entry : file.readAll().split('\n'))
            if (entry.startsWith(QByteArray::number(port) + ' '))
                out << entry.mid(entry.indexOf(' ', entry.indexOf(' ') + 1) + 1);
    return out;
}

} // namespace halvtest
