#pragma once

// A stand-in feed that sends only what the history and live-update
// conversations name: a history of IBM on 01/05/2024 (ticks to id 1029, a
// minute bar and a day, the day's volume at 5000), then trades that leave
// their tick id empty, send 0 for it, leave the day's volume as it was, lower
// it (a correction), or leave out both. The history cannot be shown to hold
// any of them: each is shown once. Each trade's price is a new high of the
// day, so a daily bar shows one that was dropped.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace halvtest {

struct EvidenceTrade {
    const char* tickId;
    const char* volume;
    const char* price;
};

struct EvidenceCase {
    const char* name;
    std::vector<EvidenceTrade> trades;
    int64_t volume; // the day's volume the bars end with
};

inline const std::vector<EvidenceCase>& EvidenceCases()
{
    static const std::vector<EvidenceCase> cases = {
        {"EmptyTickId", {{"", "5100", "30.10"}, {"", "5200", "30.20"}, {"", "5300", "30.30"}}, 5300},
        {"TickIdOf0", {{"0", "5100", "30.10"}, {"0", "5200", "30.20"}, {"0", "5300", "30.30"}}, 5300},
        {"VolumeStays", {{"1030", "5000", "30.10"}, {"1031", "5000", "30.20"}, {"1032", "5000", "30.30"}}, 5000},
        {"VolumeFalls", {{"1030", "4000", "30.10"}, {"1031", "4100", "30.20"}, {"1032", "4200", "30.30"}}, 4200},
        {"NoIdNorVolume", {{"", "", "30.10"}, {"", "", "30.20"}, {"", "", "30.30"}}, 5000},
    };
    return cases;
}

inline constexpr int kEvidenceHistoryTicks = 3;
inline constexpr int64_t kEvidenceTradeSize = 100;
inline constexpr int64_t kEvidenceBarSize = 300; // the minute bar's own

// The history reply's data rows after "id,": ticks, a minute bar (10:05:00)
// or a day, by the reply group's first type digit.
inline std::vector<std::string> EvidenceHistory(char typeDigit)
{
    if (typeDigit <= '2')
        return {"2024-01-05 10:04:57.000000,30.00,100,4800,29.9,30.1,1027,C,7,1,",
                "2024-01-05 10:04:58.000000,30.02,100,4900,29.9,30.1,1028,C,7,1,",
                "2024-01-05 10:04:59.000000,30.05,100,5000,29.9,30.1,1029,C,7,1,"};
    if (typeDigit <= '5')
        return {"2024-01-05 10:05:00,30.05,29.95,30.00,30.05,5000,300,"};
    return {"2024-01-05,30.05,29.50,29.80,30.05,5000,0,"};
}

// A live trade as a feed that sends only the fields a trade changes writes
// it: volume, size, time, date, price, tick id, market center and message
// contents; every other field empty.
inline std::string EvidenceLine(const EvidenceTrade& t, const char* contents)
{
    std::map<int, std::string> f = {{2, t.volume}, {3, "100"}, {10, "10:04:59.500000"}, {14, "01/05/2024"},
                                    {15, t.price}, {17, t.tickId}, {18, "7"},          {21, contents}};
    std::string line = "Q,IBM";
    for (int n = 2; n <= 22; ++n)
        line += ',' + f[n];
    return line + ',';
}

} // namespace halvtest
