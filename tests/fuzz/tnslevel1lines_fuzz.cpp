// Fuzz target of the time-and-sales live updates: lines reach the request
// thread as level-1 lines, each after "Q,IBM," "P,IBM," or "F,IBM," by its
// first byte, or as it stands. Three complete IBM stores (ticks, minute bars,
// daily bars) take them. Checks that rows read back sound and that lines of
// other symbols only ever draw unwatch commands with safe symbols.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "datalayer/feedsymbol.h"
#include "fuzzcheck.h"

#include <QCoreApplication>

#include <cstdint>
#include <string>
#include <string_view>

using namespace halv;

namespace {

class FixedNames : public CTNSNameSource {
public:
    std::string_view MarketName(long id) override { return id == 7 ? "NYSE" : ""; }
    std::string ConditionName(unsigned code) override { return code == 1 ? "REGULAR" : ""; }
};

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    App();
    static FixedNames names;
    CTNSRequestManagerThread thread;
    thread.SetNameSource(&names);
    CTNSDataStore stores[3];
    const int types[3] = {kHTX, kHIX, kHDX};
    for (int i = 0; i < 3; ++i) {
        stores[i].SetSymbol("IBM");
        stores[i].SetRequestType(types[i]);
        stores[i].SetInterval(60);
        stores[i].SetQuoteUpdates(true);
        stores[i].SetExtendedTrades(true);
        stores[i].SetComplete(true);
        thread.AddRequest(&stores[i]);
    }
    TNS_TRADE_RECORD seed;
    seed.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    stores[2].AppendRow(seed);

    static const char* const kPrefixes[] = {"Q,IBM,", "P,IBM,", "F,IBM,"};
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    while (!data.empty()) {
        const size_t lf = data.find('\n');
        std::string_view piece = data.substr(0, lf);
        data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
        std::string line;
        if (!piece.empty() && static_cast<unsigned char>(piece[0]) < 3 * 0x40) {
            line = kPrefixes[static_cast<unsigned char>(piece[0]) / 0x40];
            piece.remove_prefix(1);
        }
        line.append(piece.substr(0, piece.find('\0')));
        thread.OnLevel1Line(line.c_str());
    }
    for (CTNSDataStore& store : stores) {
        for (int row = 0; row < store.GetRowCount(); ++row) {
            TNS_TRADE_RECORD r;
            store.GetRow(row, r);
            Check(r.timeStamp.dateTime.IsValid());
            CELL cell;
            for (int column = 0; column < store.GetDisplayedColumnCount(); ++column)
                store.GetCellText(column, row + 1, cell);
        }
        thread.RemoveRequest(&store);
    }
    for (const std::string& write : thread.PendingWrites(CTNSRequestManagerThread::Link::Level1)) {
        Check(write.size() > 3 && (write[0] == 'w' || write[0] == 'r') && write.ends_with("\r\n"));
        Check(IsSafeFeedSymbol(std::string_view(write).substr(1, write.size() - 3)));
    }
    return 0;
}
