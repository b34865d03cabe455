#pragma once

// The suite's date type: a day number counted from 1899-12-30 00:00:00 (the
// fraction is the time of day) with a valid/invalid status. Formatting and
// parsing use fixed English names and never the user's locale, because the
// texts end up in files, exports and feed commands.

#include <QDateTime>
#include <string>
#include <string_view>

namespace halv {

// A length of time in days (fractional), the difference of two dates.
class OleDateTimeSpan {
public:
    OleDateTimeSpan() = default;
    explicit OleDateTimeSpan(double days) : m_days(days) {}
    OleDateTimeSpan(long days, int hours, int minutes, int seconds);

    double GetTotalDays() const { return m_days; }
    double GetTotalHours() const { return m_days * 24.0; }
    double GetTotalMinutes() const { return m_days * 24.0 * 60.0; }
    double GetTotalSeconds() const { return m_days * 86400.0; }
    // Whole parts, rounded to the second, sign of the span on each part.
    long GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    OleDateTimeSpan operator+(OleDateTimeSpan other) const { return OleDateTimeSpan(m_days + other.m_days); }
    OleDateTimeSpan operator-(OleDateTimeSpan other) const { return OleDateTimeSpan(m_days - other.m_days); }
    OleDateTimeSpan operator-() const { return OleDateTimeSpan(-m_days); }
    auto operator<=>(const OleDateTimeSpan&) const = default;

private:
    double m_days = 0.0;
};

class OleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1 };

    // 1899-12-30 00:00:00, valid.
    OleDateTime() = default;
    explicit OleDateTime(double dayNumber) : m_dt(dayNumber) {}
    // Invalid when a part is out of range (year 100-9999, month 1-12, day of
    // that month, hour 0-23, minute and second 0-59).
    OleDateTime(int year, int month, int day, int hour, int minute, int second);

    // The current local time, to the second.
    static OleDateTime GetCurrentTime();
    static OleDateTime Invalid();
    static OleDateTime FromQDateTime(const QDateTime& dateTime); // local time, to the second
    QDateTime ToQDateTime() const; // local time; a null QDateTime when invalid

    // Return 0 on success; 1 (and status invalid) when a part is out of range.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);       // 00:00:00 of that day
    int SetTime(int hour, int minute, int second);   // on 1899-12-30

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }
    double GetDayNumber() const { return m_dt; }

    // -1 when invalid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const; // 1 = January 1st

    // strftime-like: %a %A %b %B %c %d %H %I %j %m %M %p %S %w %y %Y %%; a
    // '#' after '%' drops leading zeros. English names only; %c is always
    // "MM/DD/YY HH:MM:SS". Empty when invalid.
    std::string Format(std::string_view format) const;
    QString FormatQ(std::string_view format) const;

    // Reads the fixed forms the suite writes: "M/D/YYYY" (or "M/D/YY"),
    // "YYYY-MM-DD", "YYYY/MM/DD", "YYYYMMDD", each optionally followed by a
    // time "H:MM", "H:MM:SS" with an optional AM/PM; a time alone; and
    // "Weekday, Month D, YYYY H:MM:SS AM". A two-digit year below 50 is 20YY.
    // On failure returns false and the status becomes invalid.
    bool ParseDateTime(std::string_view text);

    // Comparisons order by point in time; the status is not compared.
    bool operator==(const OleDateTime& other) const;
    bool operator<(const OleDateTime& other) const;
    bool operator!=(const OleDateTime& other) const { return !(*this == other); }
    bool operator>(const OleDateTime& other) const { return other < *this; }
    bool operator<=(const OleDateTime& other) const { return !(other < *this); }
    bool operator>=(const OleDateTime& other) const { return !(*this < other); }

    // Arithmetic on an invalid date gives an invalid date.
    OleDateTime operator+(OleDateTimeSpan span) const;
    OleDateTime operator-(OleDateTimeSpan span) const;
    OleDateTime& operator+=(OleDateTimeSpan span) { return *this = *this + span; }
    OleDateTime& operator-=(OleDateTimeSpan span) { return *this = *this - span; }
    OleDateTimeSpan operator-(const OleDateTime& other) const;

private:
    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool split(Parts& parts) const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

} // namespace halv
