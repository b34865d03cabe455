#pragma once

// The level-1 link that all snap quote windows of a process share, with the
// map from each watched symbol to its windows. The field selection goes out
// with the first symbol watched, in the same send as its watch; a symbol is
// unwatched only when its last window leaves it. Symbols watched while the
// link is not up are watched once it connects.

#include "common/feedlinkstate.h"
#include "common/nyfstreamsocket.h"

#include <QString>
#include <map>
#include <string>
#include <vector>

namespace halv::snapquote {

class CSnapQuoteWatcher;

class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    using SymbolMap = std::map<QString, std::vector<CSnapQuoteWatcher*>>;

    static constexpr char kHello[] = "S,SET CLIENT NAME,HalvNyro SnapQuote\nS,SET PROTOCOL,5.2\n";
    static constexpr char kFieldNamesReply[] = "S,CURRENT UPDATE FIELDNAMES";

    CNYFLevel1Socket();
    ~CNYFLevel1Socket() override;

    // The one link of the process.
    static CNYFLevel1Socket& Instance();

    // Starts connecting to the feed client's level-1 port unless connected
    // or connecting.
    void ConnectLevel1();
    // The last window went: shuts the link down and forgets it.
    void CloseLevel1();

    // Moves a window from its watched symbol to symbol (empty: none).
    void ChangeWatchedSymbol(CSnapQuoteWatcher* window, const QString& symbol);
    // A window goes: it leaves its symbol, unwatched when it was the last.
    void RemoveWindow(CSnapQuoteWatcher* window);

    bool IsLinkConnected() const { return m_bConnected; }
    // What the windows show of the link: lost once it closes under them.
    FeedLinkState& LinkState() { return m_linkState; }
    bool IsConnecting() const { return m_bConnecting; }
    const QString& CurrentFieldNames() const { return m_strCurrentFieldNames; }
    const SymbolMap& SnapQuoteSymbolMap() const { return m_symbolMap; }
    void ClearSymbolMap() { m_symbolMap.clear(); }

    void OnConnect(int error) override;
    void OnClose(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;

protected:
    // One send of the whole text; its result is not looked at.
    virtual void SendCommand(const std::string& text);
    // Starts the connect; a test link overrides it.
    virtual void StartConnect();

private:
    std::string SelectionCommand() const;
    void UnwatchIfLast(CSnapQuoteWatcher* window);

    bool m_bConnected = false;
    bool m_bConnecting = false;
    bool m_bClosing = false;
    FeedLinkState m_linkState;
    QString m_strCurrentFieldNames;
    SymbolMap m_symbolMap;
};

} // namespace halv::snapquote
