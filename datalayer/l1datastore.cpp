#include "datalayer/l1datastore.h"

#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"
#include "datalayer/storeinstance.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QThread>

namespace halv {

namespace {

std::string_view RegionNameAt(std::string_view names, size_t& from)
{
    // Names are cut at each "-" from the left; a rest that starts with "-" or
    // holds none is the last name.
    const std::string_view rest = names.substr(from);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos) {
        from = names.size();
        return rest;
    }
    from += dash + 1;
    return rest.substr(0, dash);
}

} // namespace

CL1DataStore::CL1DataStore()
    : m_socket(*this), m_token(StoreStatusToken()), m_post(CSymbolRec::PostToWindow)
{
    m_socket.SetNameResolver(&m_lookupNames);
}

CL1DataStore::~CL1DataStore()
{
    // The socket goes before the records; a close now tells nobody.
    m_socket.blockSignals(true);
    m_socket.abort();
}

CL1DataStore& CL1DataStore::Instance()
{
    return StoreInstance<CL1DataStore>::Get("CL1DataStore");
}

void CL1DataStore::SetConnectWait(int tries, int tryMs)
{
    m_connectTries = tries;
    m_connectTryMs = tryMs;
}

void CL1DataStore::BroadcastConnectStatus(WParam status) const
{
    // On the UI thread the bus is started if it is not yet; elsewhere a
    // broadcast reaches other processes once it runs.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        WindowBus::instance().broadcast(QString::fromLatin1(kConnectStatusMessageName), status, m_token);
    else
        postMessage(HWND_BROADCAST, ConnectStatusMessage(), status, m_token);
}

void CL1DataStore::SetPaintPoster(PaintPoster poster)
{
    m_post = std::move(poster);
}

LParam CL1DataStore::Connect()
{
    ++m_useCount;
    if (!m_socket.IsKeyAccepted()) {
        const unsigned short port = FeedPorts::read(FeedPort::Level1);
        if (!m_socket.ConnectAndWait(port, m_connectTries, m_connectTryMs) && !m_socket.IsKeyAccepted()) {
            m_useCount = 0;
            m_linkState.SetDown();
        }
    }
    return m_useCount > 0 ? m_token : 0;
}

void CL1DataStore::Release()
{
    if (--m_useCount <= 0) {
        m_socket.OnClose(0);
        m_useCount = 0;
    }
}

std::string_view CL1DataStore::BaseSymbol(std::string_view symbol)
{
    const size_t dashes = symbol.find("--");
    return dashes == std::string_view::npos ? symbol : symbol.substr(0, dashes);
}

CL1SymbolRec* CL1DataStore::FindRecord(std::string_view baseSymbol) const
{
    const auto it = m_records.find(baseSymbol);
    return it == m_records.end() ? nullptr : it->get();
}

CL1SymbolRec& CL1DataStore::FindOrAdd(std::string_view baseSymbol)
{
    if (CL1SymbolRec* found = FindRecord(baseSymbol))
        return *found;
    return Add(baseSymbol);
}

CL1SymbolRec& CL1DataStore::Add(std::string_view baseSymbol)
{
    return **m_records.insert(std::make_unique<CL1SymbolRec>(std::string(baseSymbol), m_tradeCapacity)).first;
}

bool CL1DataStore::Watch(std::string_view symbol, Hwnd window)
{
    if (!IsSafeFeedSymbol(symbol))
        return false;
    if (!m_socket.IsKeyAccepted())
        Connect();
    const std::string_view base = BaseSymbol(symbol);
    const bool regional = base.size() != symbol.size();
    CL1SymbolRec* found = FindRecord(base);
    // Lines still under way after an unwatch leave a record that no window
    // holds and the feed no longer streams: it needs the watch again.
    const bool ask = !found || !found->Watched();
    CL1SymbolRec& record = found ? *found : Add(base);
    // Held before anything is sent: a re-watch after a failed send keeps
    // only what windows hold.
    if (regional)
        record.AddRegionalWindow(window, symbol);
    else
        record.AddWindow(window);
    if (ask) {
        const qint64 sent = m_socket.WatchSymbol(base);
        if (sent != static_cast<qint64>(base.size() + 2))
            RewatchAll();
    }
    if (regional) {
        m_socket.RegionalOn(base);
        record.PostRegional(symbol, m_post);
    } else {
        record.PostPaint(m_post);
    }
    return true;
}

void CL1DataStore::Unwatch(std::string_view symbol, Hwnd window)
{
    if (symbol.empty())
        return;
    const std::string_view base = BaseSymbol(symbol);
    const auto it = m_records.find(base);
    if (it == m_records.end())
        return;
    CL1SymbolRec& record = **it;
    if (base.size() == symbol.size())
        record.RemoveWindow(window);
    else
        record.RemoveRegionalWindow(window, symbol);
    if (record.Watched())
        return;
    // A stored key may have come from a feed line; only a safe one is sent.
    if (IsSafeFeedSymbol(record.symbol()))
        m_socket.UnwatchSymbol(record.symbol());
    m_records.erase(it);
}

bool CL1DataStore::LookupSymbol(std::string_view symbol, CL1SymbolRec*& record) const
{
    CL1SymbolRec* found = FindRecord(BaseSymbol(symbol));
    if (!found)
        return false;
    record = found;
    return true;
}

bool CL1DataStore::GetQuote(std::string_view symbol, sQuoteRec& out) const
{
    const CL1SymbolRec* record = FindRecord(BaseSymbol(symbol));
    if (!record)
        return false;
    record->GetQuote(out, symbol);
    return true;
}

bool CL1DataStore::GetFundamentals(std::string_view symbol, sFundamentalRec& out) const
{
    const CL1SymbolRec* record = FindRecord(BaseSymbol(symbol));
    if (!record)
        return false;
    out = record->Fundamentals();
    return true;
}

bool CL1DataStore::GetRegionalQuote(std::string_view key, sRegQuoteData& out) const
{
    const CL1SymbolRec* record = FindRecord(BaseSymbol(key));
    if (!record)
        return false;
    if (key.find("--") != std::string_view::npos)
        if (const sL1Regional* regional = record->FindRegional(key))
            out = regional->quote;
    return true;
}

bool CL1DataStore::GetRegionalSymbols(std::string_view symbol, std::vector<std::string>& out) const
{
    if (symbol.find("--") != std::string_view::npos)
        return false;
    const CL1SymbolRec* record = FindRecord(symbol);
    if (!record)
        return false;
    const std::string_view names = record->Quote().regionNames.value;
    for (size_t from = 0; from < names.size();) {
        const std::string_view name = RegionNameAt(names, from);
        std::string regional(symbol);
        regional += "--";
        regional += name;
        out.push_back(std::move(regional));
    }
    return true;
}

void CL1DataStore::StoreFundamentals(const sFundamentalRec& f)
{
    FindOrAdd(BaseSymbol(f.symbol.value)).ApplyFundamentals(f, m_post);
}

void CL1DataStore::StoreQuote(const sQuoteRec& q)
{
    FindOrAdd(BaseSymbol(q.symbol.value)).ApplyQuote(q, m_post);
}

void CL1DataStore::StoreRegional(const sRegQuoteData& r)
{
    if (CL1SymbolRec* record = FindRecord(BaseSymbol(r.symbol.value)))
        record->UpdateRegional(r, m_post);
}

void CL1DataStore::RewatchAll()
{
    if (m_useCount < 1)
        return;
    // Records no window holds (made by lines that came after their unwatch)
    // go: watched again they would stream to nobody until the link closes.
    std::erase_if(m_records, [](const std::unique_ptr<CL1SymbolRec>& record) { return !record->Watched(); });
    m_socket.BeginBatch();
    for (const auto& record : m_records)
        if (IsSafeFeedSymbol(record->symbol()))
            m_socket.WatchSymbol(record->symbol());
    m_socket.EndBatch();
}

} // namespace halv
