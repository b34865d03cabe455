/*
 * Creates the symbol lookup server when first needed, ties its two line signals to the virtual
 * handlers and passes search requests on. RequestSymbols goes through Connect itself, so callers
 * need no earlier call; a failed Connect leaves no server behind, and the next request tries
 * again.
 */
#include "common/symbolinterface3.h"

#include "outside/symbollookup/symbollookupserver.h"

using halv::SymbolLookupServer;

namespace {

CSymbolInterface3::ServerFactory& Factory()
{
    static CSymbolInterface3::ServerFactory factory;
    return factory;
}

} // namespace

CSymbolInterface3::CSymbolInterface3() = default;

CSymbolInterface3::~CSymbolInterface3()
{
    Disconnect();
}

void CSymbolInterface3::SetServerFactory(ServerFactory factory)
{
    // A server that already exists stays in use; the new factory counts from the next creation on.
    Factory() = std::move(factory);
}

void CSymbolInterface3::Disconnect()
{
    // The links are cut before the server goes, so nothing it emits while being destroyed reaches
    // the handlers.
    for (const QMetaObject::Connection& c : m_subscription)
        QObject::disconnect(c);
    m_subscription.clear();
    m_server.reset();
}

bool CSymbolInterface3::Connect()
{
    if (m_server)
        return true;
    m_server = Factory() ? Factory()() : std::make_unique<SymbolLookupServer>();
    if (!m_server)
        return false;
    m_subscription << QObject::connect(m_server.get(), &SymbolLookupServer::resultLine,
                                       [this](const QString& line) { OnResultLine(line); })
                   << QObject::connect(m_server.get(), &SymbolLookupServer::errorLine,
                                       [this](const QString& line) { OnErrorLine(line); });
    // One link that could not be made drops the other and the server too.
    for (const QMetaObject::Connection& c : m_subscription)
        if (!c) {
            Disconnect();
            return false;
        }
    return true;
}

bool CSymbolInterface3::RequestSymbols(const QString& field, const QString& text,
                                       const QString& filterKind, const QString& filterIds)
{
    if (!Connect())
        return false;
    m_server->RequestSymbols(field, text, filterKind, filterIds, QString());
    return true;
}

void CSymbolInterface3::OnResultLine(const QString&) {}

void CSymbolInterface3::OnErrorLine(const QString&) {}
