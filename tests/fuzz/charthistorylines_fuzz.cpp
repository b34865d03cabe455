// Fuzz target of the chart's history reply lines: each input line goes to
// the chart's request thread after the id of one of three live requests
// (ticks, five-minute bars, daily bars), or as it stands. Checks that no
// record holds more rows than there were lines, that every row reads back
// with a valid stamp, and that nothing crashes on any line.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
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
    std::string ids[3];
    CChartRequestManagerThread thread;
    thread.SetSender([&](CChartRequestManagerThread::Link link, std::string_view text) {
        if (link == CChartRequestManagerThread::Link::History) {
            const size_t comma = text.rfind(',');
            const std::string id(text.substr(comma + 1, text.size() - comma - 2));
            for (std::string& slot : ids)
                if (slot.empty()) {
                    slot = id;
                    break;
                }
        }
    });
    CChartHistRequest records[3];
    for (int i = 0; i < 3; ++i) {
        records[i].SetSymbol("IBM");
        records[i].SetRequestType(kFuzzStoreTypes[i]);
        records[i].SetInterval(300);
        records[i].SetEnableExtendedTrades(i == 0);
        records[i].SetPriceFormatCode(0);
        thread.SendHistoryRequest(&records[i]);
    }
    size_t lines = 0;
    ForEachPrefixedLine(std::string_view(reinterpret_cast<const char*>(bytes), size), ids,
                        [&](const std::string& line) {
                            thread.OnHistoryLine(line.c_str());
                            ++lines;
                        });
    for (CChartHistRequest& r : records) {
        Check(size_t(r.GetRowCount()) <= lines);
        for (int row = 0; row < r.GetRowCount(); ++row) {
            Check(r.GetTime(row).dateTime.IsValid());
            Check(r.GetTime(row).microseconds >= 0 && r.GetTime(row).microseconds <= 999999);
            sHIST_DATA bar;
            r.GetBar(row, bar);
        }
        Check(r.GetPriceFormatCode() >= 0 && r.GetPriceFormatCode() <= 30);
    }
    Check(thread.SkippedHistoryLines() <= lines);
    return 0;
}
