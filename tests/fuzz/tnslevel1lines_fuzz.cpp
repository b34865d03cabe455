// Fuzz target of the time-and-sales live updates: lines reach the request
// thread as level-1 lines, each after "Q,IBM," "P,IBM," or "F,IBM," by its
// first byte, or as it stands. Three complete IBM stores (ticks, minute bars,
// daily bars) take them. Checks that rows read back sound and that lines of
// other symbols only ever draw unwatch commands with safe symbols.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "feedwire/feedsymbol.h"
#include "fuzzcheck.h"
#include "tnsfuzzsupport.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace halv;
using namespace halv::timesales;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    CTNSRequestManagerThread thread;
    PrepareFuzzThread(thread);
    CTNSDataStore stores[3];
    for (int i = 0; i < 3; ++i) {
        stores[i].SetSymbol("IBM");
        stores[i].SetRequestType(kFuzzStoreTypes[i]);
        stores[i].SetInterval(60);
        stores[i].SetQuoteUpdates(true);
        stores[i].SetExtendedTrades(true);
        stores[i].SetComplete(true);
        thread.AddRequest(&stores[i]);
    }
    TNS_TRADE_RECORD seed;
    seed.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    stores[2].AppendRow(seed);

    static const std::string kPrefixes[3] = {"Q,IBM,", "P,IBM,", "F,IBM,"};
    ForEachPrefixedLine(std::string_view(reinterpret_cast<const char*>(bytes), size), kPrefixes,
                        [&](const std::string& line) { thread.OnLevel1Line(line.c_str()); });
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
