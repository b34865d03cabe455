/*
 * Chooses the bar for a live trade by comparing whole dates and seconds of the day, and caches
 * both sides because trades come in runs.
 */
#include "controls/history/livebarplacer.h"

#include <cstdint>

namespace halv {

namespace {

int DateKey(const OleDateTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); }

} // namespace

LiveBarPlacer::Place LiveBarPlacer::Locate(const LiveTrade& t, int interval, const OleDateTime* last)
{
    Place place;
    if (t.day.GetDayNumber() != m_tradeDay || t.day.IsValid() != m_tradeDayValid) {
        m_tradeDay = t.day.GetDayNumber();
        m_tradeDayValid = t.day.IsValid();
        m_tradeKey = DateKey(t.day);
    }
    const int tradeKey = m_tradeKey;
    const int tradeSeconds = t.SecondOfDay();
    if (last) {
        const double stamp = last->GetDayNumber();
        if (stamp != m_barStamp) {
            m_barStamp = stamp;
            m_barKey = DateKey(*last);
            m_barSeconds = last->GetHour() * 3600 + last->GetMinute() * 60 + last->GetSecond();
        }
        // Any trade before the last bar's end stamp goes into that bar, however old it is.
        if (tradeKey < m_barKey || (tradeKey == m_barKey && tradeSeconds < m_barSeconds)) {
            place.update = true;
            return place;
        }
    }
    // At 60 seconds, trades from 09:30:00 to 09:30:59 get 60 * (570 + 1) = 34260, or 09:31:00. An
    // interval that does not divide the day is cut at midnight: at 7000 seconds, second 85000
    // gives 91000.
    const int64_t end = int64_t(interval) * (tradeSeconds / interval + 1);
    if (end >= 86400) {
        // Midnight is 00:00:00 of the next day, after every bar of this one.
        place.stamp = t.day + OleDateTimeSpan(1, 0, 0, 0);
        place.update = last && *last == place.stamp;
        return place;
    }
    place.stamp = OleDateTime(t.day.GetYear(), t.day.GetMonth(), t.day.GetDay(), int(end / 3600),
                              int(end % 3600 / 60), int(end % 60));
    return place;
}

} // namespace halv
