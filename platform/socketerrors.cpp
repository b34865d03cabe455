/*
 * Translates Qt's socket errors into the suite's numbers through one stateless switch, so callers
 * can compare and show a single numbering whatever Qt reported.
 */
#include "socketerrors.h"

namespace halv {

int socketErrorFromQt(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return kWsaEConnRefused;
    case QAbstractSocket::RemoteHostClosedError: return kWsaEConnReset;
    case QAbstractSocket::HostNotFoundError: return kWsaHostNotFound;
    case QAbstractSocket::SocketAccessError: return kWsaEAccess;
    case QAbstractSocket::SocketResourceError: return kWsaENoBufs;
    case QAbstractSocket::SocketTimeoutError: return kWsaETimedOut;
    case QAbstractSocket::DatagramTooLargeError: return kWsaEMsgSize;
    case QAbstractSocket::NetworkError: return kWsaENetDown;
    case QAbstractSocket::AddressInUseError: return kWsaEAddrInUse;
    case QAbstractSocket::SocketAddressNotAvailableError: return kWsaEAddrNotAvail;
    case QAbstractSocket::UnsupportedSocketOperationError: return kWsaEOpNotSupp;
    case QAbstractSocket::UnfinishedSocketOperationError: return kWsaEInProgress;
    case QAbstractSocket::TemporaryError: return kWsaEWouldBlock;
    case QAbstractSocket::OperationError: return kWsaENotConn;
    // Proxy and TLS failures land here too, as does any enumerator without a case above; with a
    // default present, the compiler's usual switch warning does not point out a missing one.
    default: return kWsaEConnAborted;
    }
}

} // namespace halv
