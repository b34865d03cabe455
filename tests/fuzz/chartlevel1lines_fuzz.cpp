// Fuzz target of the chart's live updates: lines reach the chart's request
// thread as level-1 lines, each after "Q,IBM," "P,IBM," or "F,IBM," by its
// first byte, or as it stands. Three complete IBM records (ticks, minute
// bars, daily bars) take them. Checks that rows read back sound and that the
// thread only ever writes watch commands with safe symbols.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
#include "feedwire/feedsymbol.h"
#include "fuzzcheck.h"
#include "fuzzlines.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace halv;
using namespace halv::chart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    PrepareFuzzApplication();
    CChartRequestManagerThread thread;
    thread.SetSender([](CChartRequestManagerThread::Link link, std::string_view text) {
        if (link != CChartRequestManagerThread::Link::Level1)
            return;
        Check(text.size() > 3 && (text[0] == 'w' || text[0] == 'r') && text.ends_with("\r\n"));
        Check(IsSafeFeedSymbol(text.substr(1, text.size() - 3)));
    });
    CChartHistRequest records[3];
    for (int i = 0; i < 3; ++i) {
        records[i].SetSymbol("IBM");
        records[i].SetRequestType(kFuzzStoreTypes[i]);
        records[i].SetInterval(60);
        records[i].SetEnableExtendedTrades(true);
        thread.AddRequest(&records[i]);
        records[i].SetComplete(true);
    }
    sHIST_ROW seed;
    seed.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    records[2].AppendRow(seed);

    static const std::string kPrefixes[3] = {"Q,IBM,", "P,IBM,", "F,IBM,"};
    ForEachPrefixedLine(std::string_view(reinterpret_cast<const char*>(bytes), size), kPrefixes,
                        [&](const std::string& line) { thread.OnLevel1Line(line.c_str()); });
    for (CChartHistRequest& r : records) {
        for (int row = 0; row < r.GetRowCount(); ++row) {
            Check(r.GetTime(row).dateTime.IsValid());
            sHIST_DATA bar;
            r.GetBar(row, bar);
        }
        thread.RemoveRequest(&r);
    }
    return 0;
}
