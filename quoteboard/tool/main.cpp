// watlist: the watch list's tables without a window. With --cells it watches
// symbols on the local feed client and prints every catalogue cell of each as
// a new list shows it; the quickest way to see what a list would show. With
// --rewrite it reads a list file as the program opens it and writes it back.

#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "platform/registrystore.h"
#include "datalayer/l1datastore.h"
#include "outside/corewell/corewell.h"
#include "platform/windowhandle.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/newlistcells.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace halv;

namespace {

constexpr int kNoDataSeconds = 20;
constexpr int kExitPrinted = 0;
constexpr int kExitFailed = 1; // also: a list that cannot be read or written
constexpr int kExitUsage = 2;
// Shares its number with kExitUsage; the message on stderr tells the two cases apart.
constexpr int kExitNoData = 2;

// A symbol is ready once its quote arrived or the feed said it does not know it.
bool Ready(const CL1DataStore& store, const std::string& symbol, sQuoteRec& quote)
{
    // The quote is filled for the caller as well; without one in the store the symbol is still
    // waiting.
    if (!store.GetQuote(symbol, quote))
        return false;
    return quote.statusText.value == qb::kNotFound || quote.symbol.state != kQuoteNeverSet;
}

int RunCells(const QStringList& symbols)
{
    CL1DataStore& store = CL1DataStore::Instance();
    // Failures go to stderr throughout, so stdout carries nothing but cell lines.
    if (store.Connect() == 0) {
        std::fprintf(stderr, "watlist: no level-1 link (the feed did not answer or accept the key)\n");
        return kExitFailed;
    }
    // Asks the store about every symbol afresh and stops at the first that is not ready. Nothing
    // is counted, so several notices for one symbol do no harm.
    auto allReady = [&] {
        sQuoteRec quote;
        for (const QString& s : symbols)
            if (!Ready(store, s.toStdString(), quote))
                return false;
        return true;
    };
    // Runs for each message to the window, but only a level-1 paint notice can complete the set.
    // The lambda refers to allReady and symbols by reference, so the window must not outlive them.
    WindowHandle window([&](MsgId msg, WParam kind, LParam) -> LResult {
        if (msg == PaintMessage() && kind == CSymbolRec::kLevel1 && allReady())
            QCoreApplication::exit(kExitPrinted);
        return 0;
    });
    for (const QString& s : symbols) {
        // The window must exist before this, since its handle is where the store sends the
        // notices. One refused symbol ends the run before a cell is printed.
        if (!store.Watch(s.toStdString(), window.hwnd())) {
            std::fprintf(stderr, "watlist: refused symbol \"%s\"\n", qPrintable(s));
            return kExitUsage;
        }
    }
    // Works only inside the event loop: when all symbols are ready at once, exec is not entered
    // and the timer never fires.
    QTimer::singleShot(kNoDataSeconds * 1000, QCoreApplication::instance(),
                       [] { QCoreApplication::exit(kExitNoData); });
    // The check comes before exec because the store may already hold every quote, and then no
    // further notice need arrive. An exit called before the loop runs would have no effect either.
    const int rc = allReady() ? kExitPrinted : QCoreApplication::exec();
    if (rc != kExitPrinted) {
        std::fprintf(stderr, "watlist: no data for every symbol within %d seconds\n", kNoDataSeconds);
        return rc;
    }
    // Printing starts only when all symbols are ready, so the output follows the order of the
    // arguments, not that of arrival. Fundamentals are not waited for: the cells show what the
    // store has of them by now.
    for (const QString& s : symbols) {
        sQuoteRec quote;
        sFundamentalRec fundamentals;
        store.GetQuote(s.toStdString(), quote);
        store.GetFundamentals(s.toStdString(), fundamentals);
        for (const QString& line : NewListCellLines(s, quote, fundamentals))
            std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
    // The watches are released while the window handle they were made with still exists.
    for (const QString& s : symbols)
        store.Unwatch(s.toStdString(), window.hwnd());
    window.destroyWindow();
    return kExitPrinted;
}

// Reads a list as the document's load does and writes it in the current form.
int Rewrite(const QString& in, const QString& out)
{
    CListDocument document;
    CQuoteboardFileManager files(false);
    files.ApplyToDocument(document);
    document.Reset();
    QString why;
    // A file that is no list is not read at all. Both calls are given why, so one message serves
    // either failure.
    if (!CQuoteboardFileManager::IsListFile(in, why) || !files.ReadListFile(in, &why)) {
        std::fprintf(stderr, "watlist: cannot read %s: %s\n", qPrintable(in), qPrintable(why));
        return kExitFailed;
    }
    // Reached only after a successful read, so an IN that cannot be read leaves OUT untouched.
    if (!files.WriteListFile(out)) {
        std::fprintf(stderr, "watlist: cannot write %s: %s\n", qPrintable(out), qPrintable(files.LastError()));
        return kExitFailed;
    }
    // Written; what was kept unused is told, and only what was left out
    // fails the run: the caller must know OUT lacks it.
    const QString losses = files.LossText(in);
    if (!losses.isEmpty())
        std::fprintf(stderr, "watlist: %s\n", qPrintable(losses));
    // A message about losses may therefore come with status 0; a caller should go by the status
    // and not by whether stderr is empty.
    return files.LastRead().HasLeftOut() ? kExitFailed : kExitPrinted;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before either mode runs: RunCells needs it for its timer and event loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("watlist"));
    QCoreApplication::setApplicationVersion(Corewell::GetSuiteVersion());
    QCommandLineParser parser;
    // The waiting time and the exit statuses are spelled out in this text, so a change to
    // kNoDataSeconds or the kExit constants has to be made here too.
    parser.setApplicationDescription(QStringLiteral(
        "The watch list's tables without a window.\n"
        "--cells SYMBOL...: watches the symbols on the local feed client's level-1 port (the registry's\n"
        "\"Level1Port\" under \"%1\"; HALV_REGISTRY names another registry\n"
        "file) and, once each has its quote or is \"Not Found\", prints one line per catalogue column\n"
        "(ids 1 to 74, then 91 to 139): symbol, tab, column name, tab, the cell text of a new list.\n"
        "Exit status: 0 when every symbol was printed, 1 when the link cannot be made, 2 after 20\n"
        "seconds without data for every symbol.\n"
        "--rewrite IN OUT: reads the list file IN (either form) as the watch list opens it and writes it\n"
        "to OUT in the current form. Exit status: 0 when OUT was written with all of IN (lines or alerts\n"
        "it does not use are kept in OUT as they stood, and named on stderr), 1 when IN cannot be read,\n"
        "is no list, or OUT cannot be written, and also 1 (OUT written) when parts of IN were left out.\n"
        "A settings file that cannot be used gives one line on stderr and status 1.\n"
        "A bad command line gives status 2.").arg(halv::kFeedStartupKey));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption cells(QStringLiteral("cells"),
                                   QStringLiteral("Print the cell texts of the symbols given as arguments."));
    const QCommandLineOption rewrite(QStringLiteral("rewrite"),
                                     QStringLiteral("Read the list file IN and write it to OUT in the current form."));
    parser.addOption(cells);
    parser.addOption(rewrite);
    parser.addPositionalArgument(QStringLiteral("arguments"),
                                 QStringLiteral("With --cells: the symbols. With --rewrite: IN and OUT."),
                                 QStringLiteral("SYMBOL... | IN OUT"));
    // The usage text is drawn from the parser, so every option and argument must be added before
    // this line.
    const halv::CommandLine commandLine(argc, argv, halv::CommandLine::usageOf(parser),
                                        QString::fromLatin1(halv::kSuiteVersion));
    if (const auto status = commandLine.parse(parser, help, version))
        return *status;
    // Valid only after the parse above; a status from it has already ended the run.
    const QStringList arguments = parser.positionalArguments();
    // Each mode requires the other's option to be absent, so giving both selects neither and ends
    // as a bad command line, as does --rewrite with one path or --cells without a symbol.
    const bool rewriting = parser.isSet(rewrite) && !parser.isSet(cells) && arguments.size() == 2;
    const bool printing = parser.isSet(cells) && !parser.isSet(rewrite) && !arguments.isEmpty();
    if (!rewriting && !printing)
        return commandLine.fail(QStringLiteral("give --cells SYMBOL... or --rewrite IN OUT"));
    QString problem;
    // Checked ahead of both modes, so an unusable settings file stops the run before the feed is
    // contacted or OUT is written.
    if (!halv::RegistryStore::check(&problem, [](const QString& note) {
            std::fprintf(stderr, "watlist: %s\n", qPrintable(note)); // that it waits for a lock
        })) {
        // Folding line breaks and runs of blanks keeps the problem on one line, as the help text
        // promises.
        std::fprintf(stderr, "watlist: %s\n", qPrintable(problem.simplified()));
        return kExitFailed;
    }
    return rewriting ? Rewrite(arguments[0], arguments[1]) : RunCells(arguments);
}
