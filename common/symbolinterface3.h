#pragma once

// The client of the symbol lookup server: creates the server on first use,
// subscribes to its events and sends it search requests. Subclasses take the
// events by overriding the handlers (event 1: a result line, event 4: an
// error line); here they do nothing.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

namespace halv {
class SymbolLookupServer;
}

class CSymbolInterface3 {
public:
    using ServerFactory = std::function<std::unique_ptr<halv::SymbolLookupServer>()>;

    CSymbolInterface3();
    // Unsubscribes and releases the server.
    virtual ~CSymbolInterface3();
    CSymbolInterface3(const CSymbolInterface3&) = delete;
    CSymbolInterface3& operator=(const CSymbolInterface3&) = delete;

    // True when the server exists or could be created and subscribed to.
    bool Connect();
    // Connect, then the server's request with field ("s" or "d"), text, filter
    // kind ("e", "t" or ""), filter ids joined by blanks, and an empty string.
    // The result of Connect.
    bool RequestSymbols(const QString& field, const QString& text, const QString& filterKind,
                        const QString& filterIds);

    // How servers are created (the process's one way to reach the component);
    // an empty factory restores the default. A factory may give none.
    static void SetServerFactory(ServerFactory factory);

protected:
    virtual void OnResultLine(const QString& line);
    virtual void OnErrorLine(const QString& line);

private:
    void Disconnect();

    std::unique_ptr<halv::SymbolLookupServer> m_server;
    QList<QMetaObject::Connection> m_subscription;
};
