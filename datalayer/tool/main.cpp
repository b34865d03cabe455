// datalayer: the data layer's command-line tool. By default it watches
// symbols through the level-1 store and prints each symbol's changed update
// fields as they arrive; with --depth it watches depth books through the
// level-2 store and prints each book in price tiers as it updates. The
// quickest way to see the data layer work against a feed, and a help when the
// feed misbehaves.

#include "feedwire/feedsymbol.h"
#include "common/feedquietnotice.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/l2datastore.h"
#include "depthprinter.h"
#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "platform/leadingnumber.h"
#include "platform/registrystore.h"
#include "platform/windowhandle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace halv;

namespace {

// Why the tool refuses a symbol before it reaches the feed; empty when it doesn't.
QString RefusalReason(const QString& symbol)
{
    // An empty symbol is tested first so that it gets a reason of its own.
    if (symbol.isEmpty())
        return QStringLiteral("it is empty");
    if (!IsSafeFeedSymbol(symbol.toStdString()))
        return QStringLiteral("a symbol holds no comma and no control character");
    return QString();
}

// Shared by the check before sending and by both views when the feed turns a symbol down, so a
// refusal reads the same wherever it is found.
void ReportRefused(const std::string& symbol, const char* why)
{
    std::fprintf(stderr, "datalayer: refused symbol \"%s\": %s\n", symbol.c_str(), why);
    std::fflush(stderr);
}

// The symbols the tool may send; reports every other one on stderr.
QStringList AcceptableSymbols(const QStringList& symbols)
{
    // Accepted symbols keep their command-line order, and a repeated one stays repeated.
    QStringList accepted;
    for (const QString& s : symbols) {
        const QString why = RefusalReason(s);
        if (why.isEmpty())
            accepted.append(s);
        else
            ReportRefused(s.toStdString(), qPrintable(why));
    }
    return accepted;
}

// The text of one field, used both for printing and for deciding whether the field changed. The
// field's type selects which of its member pointers is read, so a new type must be added to the
// case that matches its member.
std::string FieldText(const sQuoteRec& q, const sQuoteField<sQuoteRec>& f)
{
    // Ample for a 64-bit count, which has at most 20 digits.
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
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>((q.*f.asCount).value));
        return number;
    case kFieldPrice:
    case kFieldPercent:
    case kFieldTradePrice:
        // Ten significant digits without trailing zeros: 123.4500 prints as 123.45. A difference
        // beyond those digits gives equal text and so does not count as a change.
        return CFormat("%.10g", (q.*f.asValue).value);
    case kFieldText:
    case kFieldMonthName:
    case kFieldTickHistory:
    case kFieldTick:
    case kFieldRegions:
        return (q.*f.asText).value.str();
    case kFieldDate:
    case kFieldMonthDay:
        return (q.*f.asDate).value.Format("%m/%d/%Y");
    case kFieldTimeOfDay:
        return (q.*f.asTime).value.Format("%H:%M:%S");
    // Types without a case, such as kFieldSkip, give empty text for the old and the new record
    // alike, so print() does not list them.
    default:
        return {};
    }
}

// Prints what changed in each watched quote. A paint names its symbol by hash alone: handle() maps
// it back to the text, and print() fetches the current record and compares it with the one kept
// from the previous paint. It holds the store by reference, so the store must outlive it.
class Watcher {
public:
    Watcher(CL1DataStore& store, const QStringList& symbols, long long maxUpdates)
        : m_store(store), m_maxUpdates(maxUpdates),
          m_window([this](MsgId msg, WParam w, LParam l) { return handle(msg, w, l); })
    {
        for (const QString& s : symbols) {
            const std::string symbol = s.toStdString();
            // Keyed by the same hash that the store's paint messages carry. A symbol given twice
            // takes one entry, so the map's size is the number print() needs to tell that nothing
            // is left to watch.
            m_symbols[CSymbolRec::HashSymbol(symbol)] = symbol;
        }
    }
    Hwnd hwnd() const { return m_window.hwnd(); }

private:
    LResult handle(MsgId msg, WParam w, LParam l)
    {
        // The token singles out this process's store, so a status message with another token is
        // ignored. A w of 0 is taken as the link having closed.
        if (msg == ConnectStatusMessage() && l == m_store.StatusToken() && w == 0) {
            std::printf("link closed\n");
            std::fflush(stdout);
            QCoreApplication::exit(2);
        } else if (msg == PaintMessage() && w == CSymbolRec::kLevel1) {
            // The cast undoes the widening done in PostPaint; a hash that belongs to no watched
            // symbol is ignored.
            const auto it = m_symbols.find(static_cast<uint32_t>(l));
            if (it != m_symbols.end())
                print(it->second);
        }
        return 0;
    }

    // Prints one line with the fields whose text differs from the last record of this symbol, or
    // nothing when the store has no quote or no text changed.
    void print(const std::string& symbol)
    {
        sQuoteRec q;
        if (!m_store.GetQuote(symbol, q))
            return;
        if (q.statusText.value == "Not Found") {
            // The insert succeeds only the first time, so later paints of an unknown symbol stay
            // silent.
            if (m_refused.insert(symbol).second) {
                ReportRefused(symbol, "the feed does not know it");
                if (m_refused.size() == m_symbols.size())
                    QCoreApplication::exit(1); // nothing left to watch
            }
            return;
        }
        // The first use creates a default record, so the first line leaves out fields that still
        // read as their defaults, such as a count of 0.
        sQuoteRec& last = m_last[symbol];
        std::string out;
        // The table and L1UpdateFields run in parallel: index i must mean the same field in both.
        const auto table = L1UpdateTable();
        for (size_t i = 0; i < table.size(); ++i) {
            const std::string now = FieldText(q, table[i]);
            // Text is compared, not the members themselves: a price that stays 10.5 while its
            // state goes from kQuoteUp to kQuoteFlat prints nothing.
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
        // Counts printed lines, not paints. With a limit of 0 the counter is not even advanced.
        if (m_maxUpdates > 0 && ++m_updates >= m_maxUpdates)
            QCoreApplication::exit(0);
    }

    CL1DataStore& m_store;
    long long m_maxUpdates;
    long long m_updates = 0;
    std::map<uint32_t, std::string> m_symbols;
    std::map<std::string, sQuoteRec> m_last;
    std::set<std::string> m_refused;
    // Declared last, so it is built after the members its callback uses and destroyed before them.
    WindowHandle m_window;
};

// Ends the run after that many seconds (0: never), counted once linked.
void ExitAfter(int seconds)
{
    // The application object is the timer's context, so it must exist by now; the timer fires only
    // once the event loop runs.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

// Level-2 books of symbols: each printed in price tiers once a burst of
// lines has settled.
int RunDepth(const QStringList& symbols, const std::string& clientName, long long maxUpdates, int exitSeconds,
             int tiers, bool spread)
{
    CL2DataStore& store = CL2DataStore::Instance();
    store.GetSocket().SetClientName(clientName);
    if (!store.Connect()) {
        std::fprintf(stderr, "datalayer: no level-2 link\n");
        return 1;
    }

    long long printed = 0;
    // Hashes painted since the last print: the window callback adds them and the timer's handler
    // clears them. Both run from this thread's event loop, so the set needs no lock.
    std::set<uint32_t> dirty;
    std::set<std::string> refused;
    QTimer printTimer;
    printTimer.setSingleShot(true);
    printTimer.setInterval(50); // a burst of lines prints once
    // Prints the marked books in command-line order, whatever order their paints came in. The
    // captured locals are declared before the timer, so they outlive it.
    QObject::connect(&printTimer, &QTimer::timeout, [&] {
        for (const QString& s : symbols) {
            const std::string sym = s.toStdString();
            CL2SymbolRec* record = nullptr;
            // A paint with hash 0 stands for every book.
            if (!dirty.count(CSymbolRec::HashSymbol(sym)) && !dirty.count(0))
                continue;
            // An empty book prints nothing. Its mark is dropped with the others at the end of the
            // pass, and its next paint sets it again.
            if (!store.LookupSymbol(sym, record) || record->GetCount(kL2ByMMID) == 0)
                continue;
            // The store's stand-in entry for a book the feed does not have.
            if (record->GetCount(kL2ByMMID) == 1 && record->GetEntry(kL2ByMMID, 0)->MMID() == "N/A") {
                if (refused.insert(sym).second) {
                    ReportRefused(sym, "the feed has no depth for it");
                    if (refused.size() == size_t(symbols.size()))
                        QCoreApplication::exit(1);
                }
                continue;
            }
            std::fputs(DepthPrinter::Format(store, *record, tiers).c_str(), stdout);
            std::fflush(stdout);
            // Counts books, not passes: a pass that prints two changed books adds 2.
            if (maxUpdates > 0 && ++printed >= maxUpdates)
                QCoreApplication::exit(0);
        }
        dirty.clear();
    });
    // Only collects marks. It does not look at link status messages; linkCheck below notices a
    // closed link instead.
    WindowHandle window([&](MsgId msg, WParam kind, LParam hash) -> LResult {
        if (msg == PaintMessage() && kind == CSymbolRec::kLevel2) {
            dirty.insert(static_cast<uint32_t>(hash));
            // A running timer is left alone, not restarted, so a steady stream cannot hold
            // printing back: paints at 0, 20 and 40 ms lead to one print at about 50 ms.
            if (!printTimer.isActive())
                printTimer.start();
        }
        return 0;
    });
    // The store posts paints to this window, so the window has to exist before the first Watch.
    for (const QString& s : symbols)
        store.Watch(s.toStdString(), window.hwnd(), spread);
    QTimer linkCheck;
    QObject::connect(&linkCheck, &QTimer::timeout, [&] {
        if (!store.GetSocket().IsConnected()) {
            std::printf("link closed\n");
            std::fflush(stdout);
            QCoreApplication::exit(2);
        }
    });
    // Polled twice a second, so a closed link ends the run with status 2 after about half a second
    // at most.
    linkCheck.start(500);
    FeedQuietNotice quiet(QStringLiteral("datalayer"));
    quiet.Follow(store.LinkState());
    ExitAfter(exitSeconds);
    int rc = QCoreApplication::exec();
    // A run ended by --count or --seconds takes its status from the notice, which can still make
    // it a failure when the feed has gone quiet. A 1 or 2 set by a callback is kept as it is.
    if (rc == 0)
        rc = quiet.EndStatus();
    // The store outlives this function, so the window leaves its lists before it is destroyed;
    // otherwise paints would go to a dead handle.
    for (const QString& s : symbols)
        store.Unwatch(s.toStdString(), window.hwnd());
    window.destroyWindow();
    return rc;
}

// Runs the level-1 view: links, watches the symbols through a Watcher and returns the exit status.
// A port above 0 replaces the store's own choice of port.
int RunQuotes(const QStringList& symbols, const std::string& clientName, long long maxUpdates, int exitSeconds,
              int port)
{
    CL1DataStore& store = CL1DataStore::Instance();
    // An empty name leaves the socket's name as it is; RunDepth has no such test because main
    // gives it a default.
    if (!clientName.empty())
        store.Socket().SetClientName(clientName);
    // Created before the link is made, so its window is ready to be handed to Watch.
    Watcher watcher(store, symbols, maxUpdates);
    bool linked = false;
    if (port > 0)
        linked = store.Socket().ConnectAndWait(static_cast<quint16>(port), CL1DataStore::kConnectTries,
                                               CL1DataStore::kConnectTryMs);
    else
        linked = store.Connect() != 0;
    if (!linked) {
        std::fprintf(stderr, "datalayer: no level-1 link (the feed did not answer or accept the key)\n");
        return 1;
    }
    for (const QString& s : symbols)
        store.Watch(s.toStdString(), watcher.hwnd()); // checked before: the store takes each
    FeedQuietNotice quiet(QStringLiteral("datalayer"));
    quiet.Follow(store.LinkState());
    ExitAfter(exitSeconds);
    const int rc = QCoreApplication::exec();
    // As in RunDepth, the notice decides only when the loop itself ended with 0.
    return rc == 0 ? quiet.EndStatus() : rc;
}

} // namespace

int main(int argc, char** argv)
{
    // Lives until main returns. Its destructor runs the routine that StoreInstance registered, so
    // a store is deleted after the run function has already destroyed its windows.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("datalayer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Watches symbols on the local feed client and prints what changes.\n"
        "Without --depth: the level-1 port; each symbol's changed update fields as they arrive,\n"
        "\"SYMBOL Field=value ...\". A regional quote is watched as BASE--MARKET (IBM--CHX). The port\n"
        "is the registry's \"Level1Port\" under \"%1\" (HALV_REGISTRY\n"
        "names another registry file), or --port; market names (and so regional symbols) come from\n"
        "the \"LookupPort\" there.\n"
        "With --depth: the level-2 port (the registry's \"Level2Port\"); each watched book in price\n"
        "tiers as it updates.\n"
        "Symbols are upper-cased. Each refused symbol (empty, holding a comma or a control\n"
        "character, or unknown to the feed) is reported on stderr with the reason.\n"
        "A feed that stops answering is said on stderr, and again when it answers; the run goes on.\n"
        "Exit status: 0 after --count updates, 1 when the link cannot be made, no symbol was\n"
        "accepted or the run ends while the feed does not answer, 2 when it closes or the command\n"
        "line is wrong.")
                                         .arg(halv::kFeedStartupKey));
    parser.addPositionalArgument(QStringLiteral("symbols"), QStringLiteral("The symbols to watch."),
                                 QStringLiteral("SYMBOL..."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Displays the version."));
    const QCommandLineOption depth(QStringLiteral("depth"),
                                   QStringLiteral("Watch level-2 depth books and print them in price tiers."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Level-1 port on 127.0.0.1 (not with --depth)."),
                                  QStringLiteral("N"));
    const QCommandLineOption count(QStringList{QStringLiteral("count"), QStringLiteral("updates")},
                                   QStringLiteral("Exit after this many printed updates or books (0: never)."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Exit after this many seconds (0: never)."),
                                     QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption name(QStringLiteral("client-name"), QStringLiteral("Client name to announce."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption tiers(QStringLiteral("tiers"),
                                   QStringLiteral("With --depth: at most this many price tiers a side (0: all)."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption spread(QStringLiteral("spread"),
                                    QStringLiteral("With --depth: spread books, sorted by price alone."));
    parser.addOptions({help, version, depth, port, count, seconds, name, tiers, spread});
    // Built after addOptions, because the usage text is taken from the parser.
    const CommandLine commandLine(argc, argv, CommandLine::usageOf(parser), QString::fromLatin1(halv::kSuiteVersion));
    // A status that is present ends the program, even when it is 0; an absent one lets the run go
    // on.
    if (const auto status = commandLine.parse(parser, help, version))
        return *status;
    if (parser.positionalArguments().isEmpty())
        return commandLine.fail(QStringLiteral("no symbols given"));
    // A port given with --depth is refused instead of being silently ignored.
    const bool depthView = parser.isSet(depth);
    if (depthView && parser.isSet(port))
        return commandLine.fail(QStringLiteral("--port is for the level-1 port; --depth uses \"Level2Port\""));
    // The level-1 default stays empty, which RunQuotes reads as no name given.
    const std::string clientName = parser.isSet(name) ? parser.value(name).toStdString()
                                   : depthView        ? std::string("HalvNyro L2WATCH")
                                                      : std::string();
    // The name ends a feed command line.
    if (clientName.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return commandLine.fail(QStringLiteral("a client name cannot hold a line end"));
    // Text that is not a number converts to 0, which here means no limit.
    const long long maxUpdates = parser.value(count).toLongLong();
    const int exitSeconds = parser.value(seconds).toInt();
    QString problem;
    // Checked before a store is used, since the ports come from the registry. A failure puts its
    // reason in problem, while the callback reports notes during the check.
    if (!RegistryStore::check(&problem, [](const QString& note) {
            std::fprintf(stderr, "datalayer: %s\n", qPrintable(note)); // that it waits for a lock
        })) {
        std::fprintf(stderr, "datalayer: %s\n", qPrintable(problem));
        return 1;
    }
    // Upper-cased before anything else uses them: HashSymbol depends on case, so the text watched
    // and the text hashed must be the same.
    QStringList symbols;
    for (const QString& s : parser.positionalArguments())
        symbols.append(s.toUpper());
    // The run functions hand symbols to the stores without another check, so only accepted ones
    // may pass this point.
    symbols = AcceptableSymbols(symbols);
    if (symbols.isEmpty()) {
        std::fprintf(stderr, "datalayer: no symbol was accepted\n");
        return 1;
    }
    if (depthView)
        return RunDepth(symbols, clientName, maxUpdates, exitSeconds, parser.value(tiers).toInt(),
                        parser.isSet(spread));
    // A port of 0 makes RunQuotes connect through the store's own Connect.
    return RunQuotes(symbols, clientName, maxUpdates, exitSeconds,
                     parser.isSet(port) ? parser.value(port).toInt() : 0);
}
