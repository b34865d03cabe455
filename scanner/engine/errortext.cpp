/*
 * Gives a socket error number the words shown to the user and a number the process can end with.
 * ErrorText looks the code up in a fixed table and falls back to a text that carries the number;
 * ExitStatusFor works by range alone and never consults the table.
 */
#include "scanner/engine/errortext.h"

#include "scanner/engine/scanconstants.h"

namespace halv::scan {

namespace {

struct ErrorEntry {
    int code;
    const char* text;
};

// Keyed by Windows Sockets numbers. The search runs from the top and takes the first match, so the
// order is free but a second entry for a code would never be shown. The texts are read as Latin-1.
const ErrorEntry kErrors[] = {
    {10014, "The nSockAddrLen argument is incorrect."},
    {10022, "The socket has not been bound with Bind."},
    {10024, "No more file descriptors are available."},
    {10036, "A blocking Windows Sockets operation is in progress."},
    {10038, "The descriptor is not a socket."},
    {10039, "A destination address is required."},
    {10040, "The datagram was too large to fit into the specified buffer and was truncated."},
    {10041, "The specified port is the wrong type for this socket."},
    {10043, "The specified port is not supported."},
    {10044, "The specified socket type is not supported in this address family."},
    {10045, "MSG_OOB was specified, but the socket is not of type SOCK_STREAM."},
    {10047, "The specified address family is not supported."},
    {10048, "The specified address is already in use."},
    {10049, "The specified address is not available from the local machine."},
    {10050, "The Windows Sockets implementation detected that the network subsystem failed."},
    {10051, "The network cannot be reached from this host at this time."},
    {10053, "The virtual circuit was aborted due to timeout or other failure."},
    {10054, "The virtual circuit was reset by the remote side."},
    {10055, "No buffer space is available. The socket cannot be created."},
    {10057, "The socket is not connected."},
    {10058, "The socket has been shut down; it is not possible to call Receive on a socket after Shutdown has been invoked with nHow set to 0 or 2."},
    {10061, "The attempt to connect was rejected."},
    {10093, "A successful AfxSocketInit must occur before using this API."},
};

} // namespace

QString ErrorText(int code)
{
    // 0 means no error; without this test it would fall through to the unsupported text.
    if (code == 0)
        return QString();
    for (const ErrorEntry& e : kErrors)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    // Keeps the number visible: 111, which the table lacks, ends in "CSocket error code 111".
    return QStringLiteral("Unsupported error description. CSocket error code %1").arg(code);
}

int ExitStatusFor(int code)
{
    // A POSIX parent sees only the low eight bits of an exit status, so 10061 would arrive as 77
    // and a multiple of 256 as success. Negative codes map to kSocketErrorStatus too.
    return code >= 0 && code <= 255 ? code : kSocketErrorStatus;
}

} // namespace halv::scan
