#pragma once

// The registered message through which the main program closes watch lists:
// broadcast when it ends and posted to a workspace's lists when the workspace
// closes. The bar sends it, Quoteboard's frame takes it.

#include "platform/windowmessages.h"

#include <QString>

namespace halv {

inline constexpr const char* kCloseAllQuoteboardsName = "HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS";

inline QString CloseAllQuoteboardsName()
{
    return QString::fromLatin1(kCloseAllQuoteboardsName);
}

inline MsgId CloseAllQuoteboardsMessage()
{
    static const MsgId id = registerWindowMessage(CloseAllQuoteboardsName());
    return id;
}

} // namespace halv
