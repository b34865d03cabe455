/*
 * Connects the depth control's store interface to the two process-wide stores, CL1DataStore and
 * CL2DataStore. Each call is forwarded at once to the store's instance, and the object keeps no
 * data of its own. The market state comes from the level-2 store.
 */
#include "controls/depth/engine/depthstores.h"

#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"

#include <string>

namespace halv::depth {

namespace {

class LiveStores final : public CDepthStores {
public:
    void SetTradeCapacity(int capacity) override { CL1DataStore::Instance().SetTradeCapacity(capacity); }
    bool WatchLevel1(std::string_view symbol, Hwnd window) override
    {
        return CL1DataStore::Instance().Watch(symbol, window);
    }
    void UnwatchLevel1(std::string_view symbol, Hwnd window) override
    {
        CL1DataStore::Instance().Unwatch(symbol, window);
    }
    void SetClientNames(std::string_view name) override
    {
        CL1DataStore::Instance().Socket().SetClientName(name);
        CL2DataStore::Instance().GetSocket().SetClientName(std::string(name));
    }
    void WatchLevel2(std::string_view symbol, Hwnd window, bool spread) override
    {
        CL2DataStore::Instance().Watch(symbol, window, spread);
    }
    void UnwatchLevel2(std::string_view symbol, Hwnd window) override
    {
        CL2DataStore::Instance().Unwatch(symbol, window);
    }
    // The link and market pointers are addresses of objects the stores hand out by reference, so
    // callers must not delete them.
    FeedLinkState* Level1Link() override { return &CL1DataStore::Instance().LinkState(); }
    FeedLinkState* Level2Link() override { return &CL2DataStore::Instance().LinkState(); }
    MarketSessionState* Market() override { return &CL2DataStore::Instance().MarketState(); }
};

} // namespace

CDepthStores& CDepthStores::Live()
{
    // Made on the first call and shared by all callers until the process ends.
    static LiveStores stores;
    return stores;
}

} // namespace halv::depth
