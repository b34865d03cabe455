#pragma once

// What the two depth documents share: the watched symbol, the window the
// stores notify, and the views to tell when something changed.

#include "platform/windowmessages.h"

#include <QString>
#include <vector>

namespace halv::depth {

class CBaseView;
class CDepthStores;

class CDepthDocument {
public:
    explicit CDepthDocument(CDepthStores& stores) : m_stores(stores) {}
    virtual ~CDepthDocument() = default;
    CDepthDocument(const CDepthDocument&) = delete;
    CDepthDocument& operator=(const CDepthDocument&) = delete;

    QString GetSymbol() const { return m_symbol; }
    Hwnd Window() const { return m_window; }

    void AddView(CBaseView* view);
    void RemoveView(CBaseView* view);
    void RemoveAllViews() { m_views.clear(); }
    const std::vector<CBaseView*>& Views() const { return m_views; }
    // Tells every view but sender.
    void UpdateAllViews(CBaseView* sender, int hint);

protected:
    CDepthStores& m_stores;
    QString m_symbol;
    Hwnd m_window = kNoWindow;

private:
    std::vector<CBaseView*> m_views;
};

} // namespace halv::depth
