// The entry points of the news controls' library.
#include "outside/newscontrols/broadcastmessagecontrol.h"
#include "outside/newscontrols/newscontrolids.h"
#include "outside/newscontrols/newstickercontrol.h"
#include "outside/newscontrols/scrollingnewscontrol.h"
#include "platform/controlplugin.h"
#include "platform/controlregistry.h"

using namespace halv;

namespace {

const ControlClass kClasses[] = {
    {QString::fromLatin1(kNewsTickerProgId), QString::fromLatin1(kNewsTickerClsid),
     QStringLiteral("NyroFeed News Ticker")},
    {QString::fromLatin1(kScrollingNewsProgId), QString::fromLatin1(kScrollingNewsClsid),
     QStringLiteral("Scrolling News")},
    {QString::fromLatin1(kBroadcastProgId), QString::fromLatin1(kBroadcastClsid),
     QStringLiteral("Send Broadcast Message")},
};

} // namespace

HALV_CONTROL_EXPORT HResult DllRegisterServer()
{
    const QString path = ControlRegistry::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const ControlClass& c : kClasses) {
        const HResult hr = ControlRegistry::registerClass(c, path);
        if (!succeeded(hr))
            return hr;
    }
    return S_OK;
}

HALV_CONTROL_EXPORT HResult DllUnregisterServer()
{
    HResult result = S_OK;
    for (const ControlClass& c : kClasses) {
        const HResult hr = ControlRegistry::unregisterClass(c);
        if (!succeeded(hr))
            result = hr;
    }
    return result;
}

HALV_CONTROL_EXPORT HostedControl* HalvCreateControl(const char* clsid, QWidget* host)
{
    const QString id = ControlRegistry::normalizeGuid(QString::fromLatin1(clsid));
    if (id == QLatin1String(kNewsTickerClsid))
        return new NewsTickerControl(host);
    if (id == QLatin1String(kScrollingNewsClsid))
        return new ScrollingNewsControl(host);
    if (id == QLatin1String(kBroadcastClsid))
        return new BroadcastMessageControl(host);
    return nullptr;
}
