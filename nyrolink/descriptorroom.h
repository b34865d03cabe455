#pragma once

#include <QString>

class QTcpServer;
class QTcpSocket;

namespace nyro {

// The descriptors the process may still open. A client past the limit is
// refused and said, so that the clients already served keep theirs: a feed
// that ran out would fail the writer threads' own descriptors, its files
// and, in the toolkit, stop accepting on the port for good.
class DescriptorRoom {
public:
    // Kept free for the feed's own files, the writer threads' descriptors
    // of the clients it has and an admin or lookup link.
    static constexpr int kReserve = 16;

    // The soft limit up to the hard one, at start: the common soft limit of
    // 1,024 would end the feed's clients at some 500. limit > 0 sets that
    // instead (for a test). False, with why, when the system refused.
    static bool setLimit(int limit, QString* why);
    // Descriptors this process may open before its limit; a large number
    // when there is none.
    static int left();
    // Whether a new client of the server may be kept, with needs descriptors
    // of its own (its socket included, already open); says when not.
    static bool admit(const char* what, int needs);
    // The server says when an accept failed (the toolkit then stops
    // accepting) and takes clients again a moment later. Called before it
    // listens: a burst of connects waits in a deeper queue than the
    // toolkit's 50, which drops connects for a second each; one far deeper
    // lets clients that closed at once hold descriptors until the feed has
    // seen them go, and a new client finds no room.
    static void keepAccepting(QTcpServer* server, const char* what);
    static constexpr int kListenBacklog = 512;
};

} // namespace nyro
