// l1watch: watches symbols through the level-1 store and prints each
// symbol's changed update fields as they arrive. The quickest way to see the
// data layer work against a feed, and a help when the feed misbehaves.

#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "platform/windowhandle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

using namespace halv;

namespace {

std::string FieldText(const sQuoteRec& q, const sQuoteField<sQuoteRec>& f)
{
    char number[64];
    switch (f.type) {
    case kFieldHex:
    case kFieldInt:
    case kFieldListedMarket:
    case kFieldSecurityType:
    case kFieldTradeMarketCenter:
    case kFieldBidMarketCenter:
    case kFieldAskMarketCenter:
        std::snprintf(number, sizeof number, "%d", (q.*f.asInt).value);
        return number;
    case kFieldCount:
        std::snprintf(number, sizeof number, "%u", (q.*f.asCount).value);
        return number;
    case kFieldPrice:
    case kFieldPercent:
    case kFieldTradePrice:
        std::snprintf(number, sizeof number, "%.10g", (q.*f.asValue).value);
        return number;
    case kFieldText:
    case kFieldMonthName:
    case kFieldTickHistory:
    case kFieldTick:
    case kFieldRegions:
        return (q.*f.asText).value;
    case kFieldDate:
    case kFieldMonthDay:
        return (q.*f.asDate).value.Format("%m/%d/%Y");
    case kFieldTimeOfDay:
        return (q.*f.asTime).value.Format("%H:%M:%S");
    default:
        return {};
    }
}

class Watcher {
public:
    Watcher(CL1DataStore& store, const QStringList& symbols, long long maxUpdates)
        : m_store(store), m_maxUpdates(maxUpdates),
          m_window([this](MsgId msg, WParam w, LParam l) { return handle(msg, w, l); })
    {
        for (const QString& s : symbols) {
            const std::string symbol = s.toStdString();
            m_symbols[CSymbolRec::HashSymbol(symbol)] = symbol;
        }
    }
    Hwnd hwnd() const { return m_window.hwnd(); }

private:
    LResult handle(MsgId msg, WParam w, LParam l)
    {
        if (msg == ConnectStatusMessage() && l == m_store.StatusToken() && w == 0) {
            std::printf("link closed\n");
            std::fflush(stdout);
            QCoreApplication::exit(2);
        } else if (msg == PaintMessage() && w == CSymbolRec::kLevel1) {
            const auto it = m_symbols.find(static_cast<uint32_t>(l));
            if (it != m_symbols.end())
                print(it->second);
        }
        return 0;
    }

    void print(const std::string& symbol)
    {
        sQuoteRec q;
        if (!m_store.GetQuote(symbol, q))
            return;
        sQuoteRec& last = m_last[symbol];
        std::string out;
        const auto table = L1UpdateTable();
        for (size_t i = 0; i < table.size(); ++i) {
            const std::string now = FieldText(q, table[i]);
            if (now == FieldText(last, table[i]))
                continue;
            out += ' ';
            out += L1UpdateFields[i];
            out += '=';
            out += now;
        }
        last = q;
        if (out.empty())
            return;
        std::printf("%s%s\n", symbol.c_str(), out.c_str());
        std::fflush(stdout);
        if (m_maxUpdates > 0 && ++m_updates >= m_maxUpdates)
            QCoreApplication::exit(0);
    }

    CL1DataStore& m_store;
    long long m_maxUpdates;
    long long m_updates = 0;
    std::map<uint32_t, std::string> m_symbols;
    std::map<std::string, sQuoteRec> m_last;
    WindowHandle m_window;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("l1watch"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Watches symbols on the local feed client's level-1 port and prints each symbol's changed\n"
        "update fields as they arrive: \"SYMBOL Field=value ...\". A regional quote is watched as\n"
        "BASE--MARKET (IBM--CHX). The port is the registry's \"Level1Port\" under\n"
        "\"Software\\Halv\\NyroFeed\\Startup\" (HALV_REGISTRY names another registry file), or --port;\n"
        "market names (and so regional symbols) come from the \"LookupPort\" there.\n"
        "Exit status: 0 after --count updates, 1 when the link cannot be made, 2 when it closes."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("symbols"), QStringLiteral("The symbols to watch."),
                                 QStringLiteral("SYMBOL..."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Level-1 port on 127.0.0.1."),
                                  QStringLiteral("N"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Exit after this many printed updates (0: never)."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Exit after this many seconds (0: never)."),
                                     QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption name(QStringLiteral("client-name"), QStringLiteral("Client name to announce."),
                                  QStringLiteral("NAME"));
    parser.addOptions({port, count, seconds, name});
    parser.process(app);
    const QStringList symbols = parser.positionalArguments();
    if (symbols.isEmpty()) {
        std::fprintf(stderr, "l1watch: no symbols given (see --help)\n");
        return 1;
    }

    CL1DataStore& store = CL1DataStore::Instance();
    if (parser.isSet(name) && !store.Socket().SetClientName(parser.value(name).toStdString())) {
        std::fprintf(stderr, "l1watch: a client name cannot hold a line end\n");
        return 1;
    }
    Watcher watcher(store, symbols, parser.value(count).toLongLong());
    bool linked = false;
    if (parser.isSet(port))
        linked = store.Socket().ConnectAndWait(static_cast<quint16>(parser.value(port).toUInt()),
                                               CL1DataStore::kConnectTries, CL1DataStore::kConnectTryMs);
    else
        linked = store.Connect() != 0;
    if (!linked) {
        std::fprintf(stderr, "l1watch: no level-1 link (the feed did not answer or accept the key)\n");
        return 1;
    }
    for (const QString& s : symbols)
        if (!store.Watch(s.toStdString(), watcher.hwnd()))
            std::fprintf(stderr, "l1watch: refused symbol \"%s\"\n", qPrintable(s));
    if (const int s = parser.value(seconds).toInt(); s > 0)
        QTimer::singleShot(s * 1000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
