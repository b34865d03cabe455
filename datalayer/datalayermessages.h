#pragma once

// The registered messages through which the level-1 and level-2 stores reach
// windows. Both stores and their windows share these names.

#include "platform/windowmessages.h"

namespace halv {

// Posted by a store to each window of a changed record: wParam the record
// kind (1 level-1, 2 level-2), lParam the symbol hash (CSymbolRec::HashSymbol).
inline constexpr const char* kPaintMessageName = "NYRODOCS PAINT MSG";
// Broadcast by the level-1 link: wParam 1 connected, 0 closed; lParam the
// thread id of the store that sends it.
inline constexpr const char* kConnectStatusMessageName = "NYRODOCS CONNECT STATUS MSG";

inline MsgId PaintMessage()
{
    static const MsgId id = registerWindowMessage(QString::fromLatin1(kPaintMessageName));
    return id;
}

inline MsgId ConnectStatusMessage()
{
    static const MsgId id = registerWindowMessage(QString::fromLatin1(kConnectStatusMessageName));
    return id;
}

} // namespace halv
