/*
 * Switches the status text that IsConnected compares, stamping the time on connect only.
 */
#include "socketstatistics.h"

void CSocketStatistics::MarkConnected()
{
    connectTime = halv::OleDateTime::GetCurrentTime();
    status.value = kConnected;
}

void CSocketStatistics::MarkDisconnected()
{
    status.value = kNotConnected;
}
