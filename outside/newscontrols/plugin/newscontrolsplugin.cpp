// The entry points of the news controls' library.
#include "outside/newscontrols/broadcastmessagecontrol.h"
#include "outside/newscontrols/newscontrolids.h"
#include "outside/newscontrols/newstickercontrol.h"
#include "outside/newscontrols/scrollingnewscontrol.h"
#include "platform/controlplugin.h"

using namespace halv;

namespace {

// Each row ties a control's two ids and its display name to the factory for its class, so the ids
// and the template argument in one row must belong together.
const ControlEntry kControls[] = {
    {kNewsTickerProgId, kNewsTickerClsid, "NyroFeed News Ticker", {}, &makeControl<NewsTickerControl>},
    {kScrollingNewsProgId, kScrollingNewsClsid, "Scrolling News", {}, &makeControl<ScrollingNewsControl>},
    {kBroadcastProgId, kBroadcastClsid, "Send Broadcast Message", {}, &makeControl<BroadcastMessageControl>},
};

} // namespace

// A control needs a row in the table to be passed on here.
HALV_CONTROL_PLUGIN(kControls)
