// l2watch: watches depth books on the local feed client's level-2 port (the
// registry's "Level2Port") and prints each book in price tiers as it updates.
#include "datalayer/datalayermessages.h"
#include "datalayer/l2datastore.h"
#include "depthprinter.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <set>
#include <string>

using namespace halv;

// Exit codes: 2 for bad arguments or no symbol, 1 when the link never came up or was lost, 0 after
// quit(). Level-2 messages reaching the window mark symbol hashes dirty, and printTimer turns them
// into output, both from the event loop that exec() runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int updates = 0, tiers = 0;
    bool spread = false;
    QStringList symbols;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that ends the line without its number fails the i + 1 test and falls through
        // to the usage branch. Text that is not a number reads as 0, which for updates means no
        // limit.
        if (a == QLatin1String("--updates") && i + 1 < args.size())
            updates = args[++i].toInt();
        else if (a == QLatin1String("--tiers") && i + 1 < args.size())
            tiers = args[++i].toInt();
        else if (a == QLatin1String("--spread"))
            spread = true;
        else if (a.startsWith(QLatin1String("--")) || a.isEmpty()) {
            std::fprintf(stderr,
                         "usage: l2watch [--updates N] [--tiers N] [--spread] SYMBOL...\n"
                         "  prints each watched book in price tiers as it updates;\n"
                         "  --updates N ends after N printed books, --spread sorts by price alone\n");
            return 2;
        } else
            symbols << a.toUpper();
    }
    if (symbols.isEmpty()) {
        std::fprintf(stderr, "l2watch: no symbol\n");
        return 2;
    }

    CL2DataStore& store = CL2DataStore::Instance();
    store.GetSocket().SetClientName("HalvNyro L2WATCH");
    if (!store.Connect()) {
        std::fprintf(stderr, "l2watch: no level-2 link\n");
        return 1;
    }

    int printed = 0;
    std::set<uint32_t> dirty;
    QTimer printTimer;
    printTimer.setSingleShot(true);
    printTimer.setInterval(50); // a burst of lines prints once
    QObject::connect(&printTimer, &QTimer::timeout, [&] {
        for (const QString& s : symbols) {
            const std::string sym = s.toStdString();
            CL2SymbolRec* record = nullptr;
            // Hash 0 stands for every symbol, so one such entry lets the whole list through.
            if (!dirty.count(CSymbolRec::HashSymbol(sym)) && !dirty.count(0))
                continue;
            // A book that is still empty is passed over and waits for its next message.
            if (!store.LookupSymbol(sym, record) || record->GetCount(kL2ByMMID) == 0)
                continue;
            std::fputs(DepthPrinter::Format(store, *record, tiers).c_str(), stdout);
            std::fflush(stdout);
            if (updates > 0 && ++printed >= updates)
                QCoreApplication::quit();
        }
        // Cleared after the loop, since a 0 entry or a shared hash must serve every symbol of the
        // pass.
        dirty.clear();
    });
    WindowHandle window([&](MsgId msg, WParam kind, LParam hash) -> LResult {
        if (msg == PaintMessage() && kind == CSymbolRec::kLevel2) {
            dirty.insert(static_cast<uint32_t>(hash));
            // Restarting a running timer would push the print back with each message, and a steady
            // stream could hold it off for good.
            if (!printTimer.isActive())
                printTimer.start();
        }
        return 0;
    });
    for (const QString& s : symbols)
        store.Watch(s.toStdString(), window.hwnd(), spread);
    QTimer linkCheck;
    QObject::connect(&linkCheck, &QTimer::timeout, [&] {
        if (!store.GetSocket().IsConnected()) {
            std::fprintf(stderr, "l2watch: level-2 link lost\n");
            QCoreApplication::exit(1);
        }
    });
    linkCheck.start(500);
    const int rc = app.exec();
    // The store was given the window's handle, so each watch is withdrawn before the window goes.
    for (const QString& s : symbols)
        store.Unwatch(s.toStdString(), window.hwnd());
    window.destroyWindow();
    return rc;
}
