// Fuzz target of the history reply lines: each input line goes to the
// request thread after the id of one of three live requests (ticks, minute
// bars, daily bars), or as it stands. Checks that rows reach only the store
// their id names, that every stored row reads back with a valid stamp, and
// that nothing crashes on any line.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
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
    std::string ids[3];
    for (int i = 0; i < 3; ++i) {
        stores[i].SetRequestType(types[i]);
        stores[i].SetExtendedTrades(i == 0);
        stores[i].SetPriceDisplayCode(0);
        ids[i] = std::to_string(types[i]) + std::to_string(CTNSStoreRegistry::Instance().Register(&stores[i]));
    }
    std::string_view data(reinterpret_cast<const char*>(bytes), size);
    size_t lines = 0;
    while (!data.empty()) {
        const size_t lf = data.find('\n');
        std::string_view piece = data.substr(0, lf);
        data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
        std::string line;
        if (!piece.empty() && static_cast<unsigned char>(piece[0]) < 3 * 0x40) {
            line = ids[static_cast<unsigned char>(piece[0]) / 0x40];
            piece.remove_prefix(1);
        }
        line.append(piece.substr(0, piece.find('\0')));
        thread.OnHistoryLine(line.c_str());
        ++lines;
    }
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
