/*
 * Turns the stamp text of a reply row into a date value, parsing it by the row's group and reusing
 * the day number while the date stays the same.
 */
#include "controls/history/historystampreader.h"

namespace halv {

bool HistoryStampReader::Read(const HistoryStamp& s, OleDateTime& out)
{
    if (s.hour > 23 || s.minute > 59 || s.second > 59)
        return false;
    // The day is stored only after SetDate accepts it, so a bad date leaves the earlier day in
    // place for the next row.
    if (s.year != m_year || s.month != m_month || s.day != m_day) {
        OleDateTime date;
        if (date.SetDate(s.year, s.month, s.day) != 0)
            return false;
        m_year = s.year, m_month = s.month, m_day = s.day;
        m_dayNumber = date.GetDayNumber();
    }
    // The time is added as a fraction of a day: 12:00:00 is 43200 / 86400 = 0.5.
    if (m_dayNumber >= 0)
        out = OleDateTime(m_dayNumber + (s.hour * 3600 + s.minute * 60 + s.second) / 86400.0);
    else // before 1899-12-30 the fraction runs the other way: the date type's own rule
        out.SetDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
    return true;
}

bool HistoryStampReader::ReadRowStamp(std::string_view field, HistoryGroup group, sTIME_W_MICROSECONDS& out)
{
    const StampForm form = group == HistoryGroup::Ticks       ? StampForm::TimeWithFraction
                           : group == HistoryGroup::Intervals ? StampForm::Time
                                                              : StampForm::Date;
    HistoryStamp stamp;
    if (!ParseHistoryStamp(field, form, stamp) || !Read(stamp, out.dateTime))
        return false;
    out.microseconds = stamp.microseconds;
    return true;
}

} // namespace halv
