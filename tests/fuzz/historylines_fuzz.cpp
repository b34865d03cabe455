// Fuzz target of the history reply lines: each input line goes to the
// request thread after the id of one of three live requests (ticks, minute
// bars, daily bars), or as it stands. Checks that no store holds more rows
// than there were lines, that every stored row reads back with a valid stamp
// and draws its cells, and that nothing crashes on any line.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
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
    std::string ids[3];
    for (int i = 0; i < 3; ++i) {
        stores[i].SetRequestType(kFuzzStoreTypes[i]);
        stores[i].SetExtendedTrades(i == 0);
        stores[i].SetPriceDisplayCode(0);
        ids[i] = std::to_string(kFuzzStoreTypes[i]) + std::to_string(CTNSStoreRegistry::Instance().Register(&stores[i]));
    }
    size_t lines = 0;
    ForEachPrefixedLine(std::string_view(reinterpret_cast<const char*>(bytes), size), ids,
                        [&](const std::string& line) {
                            thread.OnHistoryLine(line.c_str());
                            ++lines;
                        });
    for (CTNSDataStore& store : stores) {
        Check(store.GetRowCount() >= 0 && size_t(store.GetRowCount()) <= lines);
        for (int row = 0; row < store.GetRowCount(); ++row) {
            TNS_TRADE_RECORD r;
            store.GetRow(row, r);
            Check(r.timeStamp.dateTime.IsValid());
            Check(r.timeStamp.microseconds >= 0 && r.timeStamp.microseconds <= 999999);
            CELL cell;
            store.GetCellText(0, row + 1, cell);
        }
        Check(store.GetPriceDisplayCode() >= 0 && store.GetPriceDisplayCode() <= 30);
    }
    Check(thread.SkippedHistoryLines() <= lines);
    return 0;
}
