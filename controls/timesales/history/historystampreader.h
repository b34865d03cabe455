#pragma once

#include "controls/timesales/history/historyprotocol.h"
#include "platform/oledatetime.h"

namespace halv {

// A reply row's stamp as the date type: rows come in runs of one day, so the
// day's number is worked out once per run.
class HistoryStampReader {
public:
    // False when the stamp names no date or no time of day.
    bool Read(const HistoryStamp& stamp, OleDateTime& out);

private:
    int m_year = 0, m_month = 0, m_day = 0;
    double m_dayNumber = 0;
};

} // namespace halv
