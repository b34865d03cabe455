#pragma once

// The registered messages that carry headlines and story counts to the
// watch list's main frame, each with its text.

#include "platform/windowmessages.h"

namespace halv {

inline constexpr const char* kScrollNewsMessageName = "HALVMDS_SCROLL_NEWS_MESSAGE";
inline constexpr const char* kSymbolCountNewsMessageName = "HALVMDS_SYMBOL_COUNT_NEWS_MESSAGE";

inline MsgId ScrollNewsMessage()
{
    static const MsgId id = registerWindowMessage(QString::fromLatin1(kScrollNewsMessageName));
    return id;
}

inline MsgId SymbolCountNewsMessage()
{
    static const MsgId id = registerWindowMessage(QString::fromLatin1(kSymbolCountNewsMessageName));
    return id;
}

} // namespace halv
