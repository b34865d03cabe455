#pragma once

// Reading a TCP socket's input straight into the caller's buffer, without
// the copy through Qt's own read buffer. Qt is let keep one byte: it still
// watches the descriptor, its byte wakes the owner (readyRead), and its own
// read sees the peer's close or a failure and reports them as ever. The rest
// waits in the kernel until ReadStraight takes it.

#include <QtGlobal>

class QAbstractSocket;

namespace halv {

// Before connecting: Qt keeps at most one byte of the input.
void PrepareStraightRead(QAbstractSocket& socket);

// Qt's byte first, then what the kernel holds, at most room bytes into to.
// 0 when nothing waits; -1 when Qt's read failed. A close or failure met on
// the descriptor is left to Qt's next read, which reports it. Less than room
// means the input was drained.
qint64 ReadStraight(QAbstractSocket& socket, char* to, qint64 room);

// After the lines of a receive of got bytes (of room) were handled: true
// when nothing is left to read now. A handler that ran an event loop may
// have let Qt take its byte then, with the readyRead of it held back because
// the owner's was still running, and Qt's notifier off until its byte is
// read: the reader must go on, as no other wake-up comes for it.
bool StraightReadDrained(const QAbstractSocket& socket, qint64 got, qint64 room);

} // namespace halv
