#pragma once

// The feed client's "AutoConnect" setting under the feed's start-up key
// (HKEY_CURRENT_USER): decimal text, nonzero when the feed client connects
// to the service by itself.

// False when missing or unreadable, and "0" is then written.
bool GetAutoConnect();
void SetAutoConnect(unsigned short value);
