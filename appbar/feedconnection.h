#pragma once

// What the connect command needs of the bar: the feed client's start, the
// monitor thread's reconnect and the disconnect.

class FeedConnection {
public:
    virtual ~FeedConnection() = default;

    virtual void Disconnect() = 0;
    // Whether a feed monitor thread is recorded.
    virtual bool HasMonitorThread() const = 0;
    // Asks the running feed client to connect again (the admin link's "S,CONNECT").
    virtual void SendConnect() = 0;
    virtual void StartFeedClient() = 0;
};
