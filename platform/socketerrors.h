#pragma once

// Socket error numbers as the suite compares and shows them (the platform's
// own numbering), and the translation of Qt's socket errors into them.

#include <QAbstractSocket>

namespace halv {

inline constexpr int kWsaEAccess = 10013;          // WSAEACCES
inline constexpr int kWsaEInval = 10022;           // WSAEINVAL
inline constexpr int kWsaEWouldBlock = 10035;      // WSAEWOULDBLOCK
inline constexpr int kWsaEInProgress = 10036;      // WSAEINPROGRESS
inline constexpr int kWsaEAlready = 10037;         // WSAEALREADY
inline constexpr int kWsaENotSock = 10038;         // WSAENOTSOCK
inline constexpr int kWsaEMsgSize = 10040;         // WSAEMSGSIZE
inline constexpr int kWsaEOpNotSupp = 10045;       // WSAEOPNOTSUPP
inline constexpr int kWsaEAddrInUse = 10048;       // WSAEADDRINUSE
inline constexpr int kWsaEAddrNotAvail = 10049;    // WSAEADDRNOTAVAIL
inline constexpr int kWsaENetDown = 10050;         // WSAENETDOWN
inline constexpr int kWsaENetUnreach = 10051;      // WSAENETUNREACH
inline constexpr int kWsaEConnAborted = 10053;     // WSAECONNABORTED
inline constexpr int kWsaEConnReset = 10054;       // WSAECONNRESET
inline constexpr int kWsaENoBufs = 10055;          // WSAENOBUFS
inline constexpr int kWsaEIsConn = 10056;          // WSAEISCONN
inline constexpr int kWsaENotConn = 10057;         // WSAENOTCONN
inline constexpr int kWsaEShutdown = 10058;        // WSAESHUTDOWN
inline constexpr int kWsaETimedOut = 10060;        // WSAETIMEDOUT
inline constexpr int kWsaEConnRefused = 10061;     // WSAECONNREFUSED
inline constexpr int kWsaEHostUnreach = 10065;     // WSAEHOSTUNREACH
inline constexpr int kWsaHostNotFound = 11001;     // WSAHOST_NOT_FOUND

// The platform number for a Qt socket error; a peer that closed the link
// counts as reset, unknown errors as aborted.
int socketErrorFromQt(QAbstractSocket::SocketError error);

} // namespace halv
