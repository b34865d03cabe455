#pragma once

#include "controls/history/historyprotocol.h"
#include "controls/history/timewmicroseconds.h"
#include "platform/oledatetime.h"

namespace halv {

// A reply row's stamp as the date type: rows come in runs of one day, so the
// day's number is worked out once per run.
class HistoryStampReader {
public:
    // False when the stamp names no date or no time of day.
    bool Read(const HistoryStamp& stamp, OleDateTime& out);
    // A reply row's field 1 in the form its group sends (ticks with their
    // microseconds, bars with a time, days with a date alone); false for a
    // bad stamp, which leaves out as it was or half written.
    bool ReadRowStamp(std::string_view field, HistoryGroup group, sTIME_W_MICROSECONDS& out);

private:
    int m_year = 0, m_month = 0, m_day = 0;
    double m_dayNumber = 0;
};

} // namespace halv
