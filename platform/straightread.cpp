/*
 * Lets a caller read mostly straight from the kernel's socket buffer: Qt's own buffer is held to
 * one byte, and each read empties that before calling recv.
 */
#include "platform/straightread.h"

#include <QAbstractSocket>

#include <sys/socket.h>

namespace halv {

void PrepareStraightRead(QAbstractSocket& socket)
{
    socket.setReadBufferSize(1);
}

qint64 ReadStraight(QAbstractSocket& socket, char* to, qint64 room)
{
    qint64 n = 0;
    // Qt's buffered byte arrived first, so taking it later would reorder the stream.
    if (socket.bytesAvailable() > 0) {
        n = socket.read(to, room);
        if (n < 0)
            return -1;
    }
    if (n < room && socket.state() == QAbstractSocket::ConnectedState) {
        const ssize_t got = ::recv(static_cast<int>(socket.socketDescriptor()), to + n, static_cast<size_t>(room - n),
                                   MSG_DONTWAIT);
        if (got > 0)
            n += got;
    }
    return n;
}

bool StraightReadDrained(const QAbstractSocket& socket, qint64 got, qint64 room)
{
    return got < room && socket.bytesAvailable() == 0;
}

} // namespace halv
