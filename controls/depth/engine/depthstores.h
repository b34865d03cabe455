#pragma once

// What the depth documents ask of the data layer's two stores, behind one
// interface so tests can count the watches against a fake.

#include "platform/windowmessages.h"

#include <string_view>

namespace halv {
class FeedLinkState;
class MarketSessionState;
} // namespace halv

namespace halv::depth {

class CDepthStores {
public:
    virtual ~CDepthStores() = default;
    virtual void SetTradeCapacity(int capacity) = 0;
    virtual bool WatchLevel1(std::string_view symbol, Hwnd window) = 0;
    virtual void UnwatchLevel1(std::string_view symbol, Hwnd window) = 0;
    // Names the client on the level-1 and the level-2 link.
    virtual void SetClientNames(std::string_view name) = 0;
    virtual void WatchLevel2(std::string_view symbol, Hwnd window, bool spread) = 0;
    virtual void UnwatchLevel2(std::string_view symbol, Hwnd window) = 0;
    // The two links as the windows show them; none for stores without links.
    virtual FeedLinkState* Level1Link() { return nullptr; }
    virtual FeedLinkState* Level2Link() { return nullptr; }
    // The market as the level-2 link tells it; none for stores without links.
    virtual MarketSessionState* Market() { return nullptr; }

    // The process's level-1 and level-2 stores.
    static CDepthStores& Live();
};

} // namespace halv::depth
