#pragma once

// What the feed-run tests read of a client's lines: the time lines, and one
// lookup reply asked on a link of its own.
#include "support/feedclient.h"

#include <string>
#include <vector>

namespace feedreplies {

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The time of a time line, or empty for any other line.
inline std::string timeOf(const std::string& line)
{
    return startsWith(line, "T,") && line.size() == 19 ? line.substr(2) : std::string();
}

inline int waitForTime(FeedClient& c, const std::string& at, int ms)
{
    return c.waitFor([&](const std::string& l) { return !timeOf(l).empty() && timeOf(l) >= at; }, ms);
}

// The lines of one lookup reply before the one that starts with end.
inline std::vector<std::string> replyOf(quint16 port, const std::string& request, const std::string& end)
{
    FeedClient c;
    if (!c.connectTo(port))
        return {"no connection"};
    c.send(request + "\r\n");
    const int at = c.waitForPrefix(end, 60000);
    if (at < 0)
        return {"no end to " + request};
    return {c.lines.begin(), c.lines.begin() + at};
}

} // namespace feedreplies
