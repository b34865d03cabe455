// portfolio: a ".prt" file as the portfolio engine reads it: one line per
// investment and the cash balance; optionally written back, and valued with
// the feed's prices through the line socket.

#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/portfolio/engine/symboltable.h"
#include "common/feedquietnotice.h"
#include "controls/linesocket/brxsock.h"
#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/commandline.h"
#include "platform/registrystore.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace halv;
using namespace halv::portfolio;

namespace {

const char* const kHelp =
    "Usage: portfolio FILE.prt [options]\n"
    "Reads a portfolio file and prints one line per investment: its symbol, net position, shares\n"
    "bought, shares sold, average buy price, average sell price and realized P/L, tab-separated;\n"
    "then \"balance\" and the current cash balance.\n"
    "\n"
    "  --write OUT        writes the portfolio to OUT (\"-\" for FILE itself); a file OUT that is not\n"
    "                     FILE is replaced by the portfolio, nothing of it kept\n"
    "  --quotes SECONDS   watches the symbols on the feed's level-1 port for SECONDS and prints\n"
    "                     each price as \"price SYMBOL PRICE MARKET-VALUE\", and the feed's list of\n"
    "                     symbols it does not know\n"
    "  -h, --help, --version\n"
    "\n"
    "A file read in part says on standard error what was left out. Exit status 0 when done, 1 when\n"
    "the file holds no portfolio or cannot be read or written, the settings file cannot be used\n"
    "(--quotes), or the feed is not reached, its link is lost or it has not answered by the end of\n"
    "the run (said on standard error), 2 for a bad command line. A feed that stops answering for a\n"
    "while is said on standard error, and the run goes on.\n";

// Flushes after each line, so a program reading through a pipe gets a price when it arrives, not
// when the buffer fills.
void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs the event loop until the time is up or the connection fails. The socket's messages arrive
// in the window procedure, which prints prices and ends the loop through QCoreApplication::exit. A
// failure is kept in status, apart from the loop's own exit code, and the two are combined at the
// end. The symbol table holds plain pointers to the investments, so the portfolio has to outlive
// the call.
int watchQuotes(CPortfolio& portfolio, int seconds)
{
    CSymbolTable symbols;
    for (auto& investment : portfolio.m_investments)
        if (investment->m_active) {
            symbols.AddInvestment(investment.get());
            investment->m_quoted = true;
        }
    CBrxSock socket;
    SetProcessFeedSocket(&socket);
    FeedQuietNotice quiet(QStringLiteral("portfolio"));
    int status = 0;
    WindowHandle window;
    window.setProcedure([&](MsgId msg, WParam wParam, LParam lParam) -> LResult {
        // Only the quote and checked-symbols cases read lParam as text; the other messages leave
        // the pointer unused.
        const char* line = reinterpret_cast<const char*>(lParam);
        switch (msg) {
        case WM_FEED_CONNECT_RESULT:
            // A wParam of 1 means connected; anything else ends the run with status 1.
            if (wParam != 1) {
                status = 1;
                QCoreApplication::exit(1);
                return 0;
            }
            // The client name goes out before the watch list. Nothing is sent until the connection
            // is up, and the timer starts here too, so time spent connecting is not taken from the
            // requested seconds.
            SendFeedRequest(portfolio::kClientNameRequest, &window, portfolio::WM_FEED_CLIENT_NAME_REPLY);
            SendFeedRequest(symbols.BuildWatchText().toStdString(), &window, portfolio::WM_FEED_CHECKED_SYMBOLS);
            // At the limit of 86400 seconds the product is 86,400,000, which fits an int.
            QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
            return 0;
        case WM_FEED_QUOTE_LINE: {
            QString symbol, price;
            // A line that does not parse as a quote is skipped without a log entry, unlike a
            // refused price below.
            if (!ParseQuoteLine(line, symbol, price))
                return 0;
            // A last price that is no price leaves the one printed last.
            if (!IsMarketPrice(price)) {
                qCInfo(lcPortfolio) << "a last price no market gives was refused:" << line;
                return 0;
            }
            symbols.SetCurrentPrice(symbol, price);
            // Several investments can share a symbol, and each gets its own output line with its
            // own market value. A symbol with no entry gives a null list and prints nothing.
            if (const auto* list = symbols.Investments(symbol))
                for (CInvestment* investment : *list) {
                    investment->UpdateMarketValue();
                    print(QStringLiteral("price\t%1\t%2\t%3")
                              .arg(symbol, investment->m_currentPriceText, investment->m_marketValueText));
                }
            return 0;
        }
        case portfolio::WM_FEED_CHECKED_SYMBOLS:
            if (const QString text = CheckedSymbolsText(line); !text.isEmpty())
                print(text);
            return 0;
        case WM_FEED_QUIET:
            quiet.Tell(int(wParam));
            return 0;
        case WM_FEED_LINK_STATUS:
            // The link is gone before the time is up: a failure, said once.
            std::fprintf(stderr, "portfolio: %s\n",
                         socket.LineTooLong() ? "the feed sent a line too long to take: the link was dropped"
                         : socket.Stalled()   ? "the feed took nothing sent to it: the link was dropped"
                                              : "the feed closed the link");
            status = 1;
            QCoreApplication::exit(1);
            return 0;
        default:
            return 0;
        }
    });
    if (!socket.Create())
        return 1;
    // The zero timer puts the connection attempt inside the running event loop, where an exit()
    // from the window procedure takes effect; called before exec(), it would be lost.
    QTimer::singleShot(0, [&] {
        if (!socket.StartConnect(Corewell::GetLevel1Port(), window.hwnd()))
            status = 1;
    });
    const int loop = QCoreApplication::exec();
    // The end request needs a live connection, so it goes out before Disconnect and is left out if
    // the link is already gone.
    if (socket.IsConnected())
        SendFeedRequest(portfolio::kEndRequest, &window, portfolio::WM_FEED_END_REPLY);
    socket.Disconnect();
    SetProcessFeedSocket(nullptr);
    window.destroyWindow();
    // The quiet notice's verdict counts only for a run that ended on time; a failed connection or
    // lost link keeps its status of 1.
    if (status == 0 && loop == 0)
        status = quiet.EndStatus();
    return status != 0 ? status : loop;
}

} // namespace

// Works in a fixed order: arguments, settings check for --quotes, read, print, optional write,
// then the feed. A failure returns at once, so a bad command line touches no portfolio file and a
// failed write does not go on to the feed.
int main(int argc, char** argv)
{
    CommandLine line(argc, argv, QString::fromLatin1(kHelp), QString::fromLatin1(kSuiteVersion));
    QString file, out;
    // Stays -1 when --quotes is not given; the tests below look for a value above 0.
    int seconds = -1;
    const QStringList& args = line.arguments();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (CommandLine::isHelp(a))
            return line.printHelp();
        if (CommandLine::isVersion(a))
            return line.printVersion();
        if (a == QLatin1String("--write") || a == QLatin1String("--quotes")) {
            if (i + 1 >= args.size())
                return line.fail(a + QStringLiteral(" needs a value"));
            // The next argument is taken as the value whatever it looks like, so "--write
            // --quotes" names the output "--quotes".
            const QString value = args[++i];
            if (a == QLatin1String("--write")) {
                out = value;
                continue;
            }
            bool ok = false;
            // toInt refuses text such as "1.5" through ok; 0 and 86401 fail the range test.
            seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 86400)
                return line.fail(QStringLiteral("--quotes takes a number of seconds from 1 to 86400"));
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return line.unknownOption(a);
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return line.fail(QStringLiteral("one file only"));
        }
    }
    if (file.isEmpty())
        return line.fail(QStringLiteral("no file given"));

    QCoreApplication app(argc, argv);
    // The feed's port is a setting: a settings file another program holds
    // locked is waited for once, and then is the reason, before anything is
    // read, written or connected.
    if (seconds > 0) {
        QString problem;
        if (!RegistryStore::check(&problem, [](const QString& note) {
                std::fprintf(stderr, "portfolio: %s\n", qPrintable(note)); // that it waits for a lock
            })) {
            std::fprintf(stderr, "portfolio: %s\n", qPrintable(problem));
            return 1;
        }
    }
    PortfolioFile::Notes notes;
    std::unique_ptr<CPortfolio> portfolio = PortfolioFile::Read(file, &notes);
    // The notes are printed whether or not a portfolio came back, so a partial read is reported
    // and the run still goes on.
    if (const QString text = PortfolioFile::NotesText(file, notes); !text.isEmpty())
        std::fprintf(stderr, "portfolio: %s\n", qPrintable(text));
    if (!portfolio)
        return 1;
    for (const auto& investment : portfolio->m_investments)
        if (investment->m_active)
            print(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                      .arg(investment->m_symbol, investment->m_netPositionText, investment->m_sharesBoughtText,
                           investment->m_sharesSoldText, investment->m_avgBuyText, investment->m_avgSellText,
                           investment->m_realizedPLText));
    print(QStringLiteral("balance\t%1").arg(portfolio->m_currentBalanceText));
    // Saving comes before the feed is watched, so the prices it brings are not in the written
    // file.
    if (!out.isEmpty()) {
        QString error;
        if (!portfolio->Save(out == QLatin1String("-") ? file : out, &error)) {
            std::fprintf(stderr, "portfolio: cannot write %s: %s\n", qPrintable(out), qPrintable(error));
            return 1;
        }
    }
    if (seconds > 0)
        return watchQuotes(*portfolio, seconds);
    return 0;
}
