#pragma once

// The context menu's connect entry: disconnect a connected feed, ask a feed
// client whose link is up to connect, or start the feed client.

class FeedConnection;

class ConnectCommand {
public:
    enum class Action { None, Disconnect, SendConnect, StartFeedClient };

    // What the command does for the two feed flags (SendConnect only when a
    // monitor thread exists).
    static Action Choose(bool connected, bool link, bool hasMonitorThread);
    // Chooses and carries it out on the bar.
    static Action Run(bool connected, bool link, FeedConnection& bar);
};
