/*
 * Converts between calendar fields and a double that counts days from 1899-12-30, with the time of
 * day as its fraction. Setting and parsing end in makeDayNumber, which checks the fields and folds
 * them into m_dt; the getters, Format and ToQDateTime unfold it again through split, rounded to
 * whole seconds. Stored values before day 0 are not in time order, so comparison and arithmetic
 * pass through toLinear, and sums return through fromLinear. A refused set or parse leaves 0.0
 * with an invalid status, for which getters give -1 and Format an empty string.
 */
#include "oledatetime.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace halv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Day numbers of 0100-01-01 and 9999-12-31: the range a date can hold.
constexpr double kMinDayNumber = -657434.0;
// The day after 9999-12-31, used as an exclusive bound so that every time on the last day still
// passes.
constexpr double kMaxDayNumber = 2958466.0;

constexpr std::array<const char*, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Days from 1970-01-01 to a proleptic Gregorian date, and back.
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the very end and lets one formula
    // give the month starts.
    y -= m <= 2;
    // An era is 400 years or 146097 days; taking off 399 first makes the division round down for
    // negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // is month 1 and gives 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself era is 4 and
    // doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399 and so stays in its era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the month formula: day 31 of the March-based year gives 157 / 153 = 1, April, and
    // then day 31 - 31 + 1 = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

// Comes to -25569; subtracting it turns days since 1970 into day numbers.
constexpr long long kEpochOffset = daysFromCivil(1899, 12, 30);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the table.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Before 1899-12-30 the day number runs backwards but its fraction still
// counts forwards (-1.25 is 1899-12-29 06:00), so order and arithmetic work
// on a linear value.
double toLinear(double dt)
{
    // -1.25 becomes -1 + 0.25 = -0.75, a quarter of a day after the linear -1.
    const double whole = std::trunc(dt);
    return whole + std::fabs(dt - whole);
}

double fromLinear(double linear)
{
    const double day = std::floor(linear);
    // The reverse of toLinear: -0.75 has floor -1 and gives -1 - 0.25 = -1.25. From day 0 on both
    // forms are the same.
    return day >= 0 ? linear : day - (linear - day);
}

bool makeDayNumber(int y, int mo, int d, int h, int mi, int s, double& out)
{
    // The month test must come before daysInMonth, which would otherwise index outside its table.
    // Nothing rolls over: 30 February is refused, not turned into March.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h < 0
        || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    const double days = static_cast<double>(daysFromCivil(y, mo, d) - kEpochOffset);
    out = fromLinear(days + (h * 3600 + mi * 60 + s) / kSecondsPerDay);
    return true;
}

void appendNumber(std::string& out, int value, int width, bool noPad)
{
    char buf[16];
    const int n = noPad ? std::snprintf(buf, sizeof buf, "%d", value)
                        : std::snprintf(buf, sizeof buf, "%0*d", width, value);
    if (n > 0)
        out.append(buf, static_cast<size_t>(n));
}

// --- parsing -----------------------------------------------------------

struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    // Gives NUL at the end, so callers can compare the next character without a bounds check.
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    void skipSpaces()
    {
        while (!atEnd() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }
    // Digits as a number; digits receives how many were read.
    bool number(int& value, int& digits, int maxDigits = 9)
    {
        value = 0;
        digits = 0;
        // Nine digits at most keep value within an int. Digits past the limit stay unread and make
        // the next step fail: for an hour, "123:00" gives 12, and then '3' stands where ':' is
        // needed.
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < maxDigits) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    std::string_view word()
    {
        const size_t start = pos;
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
        return text.substr(start, pos - start);
    }
};

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Index of a full or three-letter English name, or -1.
template <size_t N>
int nameIndex(std::string_view word, const std::array<const char*, N>& names)
{
    for (size_t i = 0; i < N; ++i) {
        const std::string_view name = names[i];
        // Only the full name or exactly three letters match: "Sep" is found, "Sept" is not.
        if (equalsNoCase(word, name) || equalsNoCase(word, name.substr(0, 3)))
            return static_cast<int>(i);
    }
    return -1;
}

int expandYear(int year, int digits)
{
    // Decided by the digits written, not the value: "49" is 2049 and "50" is 1950, but "0049"
    // stays 49, which makeDayNumber later refuses.
    if (digits <= 2)
        return year < 50 ? year + 2000 : year + 1900;
    return year;
}

// "H:MM", "H:MM:SS", optionally followed by AM or PM.
bool parseTime(Cursor& c, int& h, int& mi, int& s)
{
    int digits = 0;
    // The hour may have one digit, the minutes need two. Ranges are left to makeDayNumber, so
    // "25:00" passes here and fails there.
    if (!c.number(h, digits, 2) || !c.take(':') || !c.number(mi, digits, 2) || digits != 2)
        return false;
    s = 0;
    // Once a second ':' is taken its two digits must follow, so "9:30:" is refused.
    if (c.take(':') && (!c.number(s, digits, 2) || digits != 2))
        return false;
    c.skipSpaces();
    // Any word after the time must be AM or PM; other leftovers are caught by the caller's check
    // for the end of the text.
    const std::string_view marker = c.word();
    if (marker.empty())
        return true;
    const bool am = equalsNoCase(marker, "AM");
    if (!am && !equalsNoCase(marker, "PM"))
        return false;
    if (h < 1 || h > 12)
        return false;
    // 12 counts as 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    h = (h % 12) + (am ? 0 : 12);
    return true;
}

// "Weekday, Month D, YYYY"
bool parseLongDate(Cursor& c, int& y, int& mo, int& d)
{
    // The weekday must be a known name but is not compared with the date.
    if (nameIndex(c.word(), kDayNames) < 0)
        return false;
    // The result is ignored, which makes the comma optional.
    c.take(',');
    c.skipSpaces();
    // An unknown name's -1 becomes 0 and fails the next test.
    mo = nameIndex(c.word(), kMonthNames) + 1;
    if (mo < 1)
        return false;
    c.skipSpaces();
    int digits = 0;
    if (!c.number(d, digits, 2))
        return false;
    c.take(',');
    c.skipSpaces();
    if (!c.number(y, digits, 4))
        return false;
    y = expandYear(y, digits);
    return true;
}

bool parseNumericDate(Cursor& c, int& y, int& mo, int& d)
{
    int first = 0, firstDigits = 0, digits = 0;
    if (!c.number(first, firstDigits, 8))
        return false;
    if (firstDigits == 8 && c.peek() != '/' && c.peek() != '-') { // YYYYMMDD
        // 20240315 splits into 2024, 3 and 15.
        y = first / 10000;
        mo = first / 100 % 100;
        d = first % 100;
        return true;
    }
    const char sep = c.peek();
    if ((sep != '/' && sep != '-') || firstDigits > 4)
        return false;
    ++c.pos;
    int second = 0, third = 0;
    // The second separator must equal the first, so "2024-03/15" is refused.
    if (!c.number(second, digits, 2) || !c.take(sep))
        return false;
    if (firstDigits == 4) { // year first
        if (!c.number(third, digits, 2))
            return false;
        y = first;
        mo = second;
        d = third;
        return true;
    }
    // Month first from here on: "3/15/24" is 15 March 2024. Three-digit first numbers and years
    // are refused as ambiguous.
    if (firstDigits > 2 || !c.number(third, digits, 4) || digits == 3)
        return false;
    mo = first;
    d = second;
    y = expandYear(third, digits);
    return true;
}

} // namespace

// --- span --------------------------------------------------------------

OleDateTimeSpan::OleDateTimeSpan(long days, int hours, int minutes, int seconds)
    : m_days(days + (hours * 3600.0 + minutes * 60.0 + seconds) / kSecondsPerDay)
{
}

namespace {
// A second is no exact binary fraction of a day. Rounding to whole seconds before the fields are
// cut out keeps a tiny error from showing 59 seconds where a full minute is meant.
long long spanSeconds(double days) { return std::llround(days * kSecondsPerDay); }
} // namespace

// Division truncates toward zero, so all parts of a negative span carry its sign: -1.25 days is
// -108000 seconds and reads as -1 day and -6 hours.
long OleDateTimeSpan::GetDays() const { return static_cast<long>(spanSeconds(m_days) / 86400); }
int OleDateTimeSpan::GetHours() const { return static_cast<int>(spanSeconds(m_days) % 86400 / 3600); }
int OleDateTimeSpan::GetMinutes() const { return static_cast<int>(spanSeconds(m_days) % 3600 / 60); }
int OleDateTimeSpan::GetSeconds() const { return static_cast<int>(spanSeconds(m_days) % 60); }

// --- date ----------------------------------------------------------------

OleDateTime::OleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

OleDateTime OleDateTime::Invalid()
{
    OleDateTime dt;
    dt.m_status = invalid;
    return dt;
}

OleDateTime OleDateTime::GetCurrentTime()
{
    // Called for every feed line: the coarse clock is cheap, and the local
    // time is worked out once per second.
    struct Cache {
        time_t second = -1;
        OleDateTime value;
    };
    // One cache per thread, so no lock is needed; the starting second of -1 makes the first call
    // fill it.
    thread_local Cache cache;
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec != cache.second) {
        tm local{};
        localtime_r(&now.tv_sec, &local);
        cache.value = OleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec);
        cache.second = now.tv_sec;
    }
    return cache.value;
}

OleDateTime OleDateTime::FromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return Invalid();
    // Milliseconds are dropped here, as the stored fields end at seconds.
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return OleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime OleDateTime::ToQDateTime() const
{
    Parts p{};
    if (!split(p))
        return {};
    // Built as local time, matching the conversion in FromQDateTime.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

int OleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!makeDayNumber(year, month, day, hour, minute, second, m_dt)) {
        // Clears any earlier value, so a refused set does not leave the old date behind. The
        // return value is 0 for success and 1 for failure.
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    m_status = valid;
    return 0;
}

int OleDateTime::SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

int OleDateTime::SetTime(int hour, int minute, int second)
{
    // Day 0 adds nothing to the number, so a time alone is a pure fraction: 06:00 is 0.25.
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

bool OleDateTime::split(Parts& p) const
{
    // Times on the first day are stored below its number, down to nearly one less, because the
    // fraction runs away from zero; hence the extra 1.0. Written as a negated range, the test also
    // refuses NaN.
    if (m_status != valid || !(m_dt > kMinDayNumber - 1.0 && m_dt < kMaxDayNumber))
        return false;
    // Rounded before it is taken apart, so a carry reaches the minutes, hours and date alike.
    const long long seconds = std::llround(toLinear(m_dt) * kSecondsPerDay);
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    // The remainder takes the sign of the dividend. For a stored -1.25 the seconds are -64800: day
    // 0 and -64800 become day -1 and 21600, which is 1899-12-29 06:00.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const long long unixDays = days + kEpochOffset;
    civilFromDays(unixDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(secondOfDay / 3600);
    p.minute = static_cast<int>(secondOfDay % 3600 / 60);
    p.second = static_cast<int>(secondOfDay % 60);
    // Sunday is 1, so day 0 gives 4 + 1 = 5. The added 7 keeps the result in range for days before
    // 1970.
    p.dayOfWeek = static_cast<int>(((unixDays + 4) % 7 + 7) % 7) + 1; // 1970-01-01 was a Thursday
    p.dayOfYear = static_cast<int>(unixDays - daysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

int OleDateTime::GetYear() const { Parts p{}; return split(p) ? p.year : -1; }
int OleDateTime::GetMonth() const { Parts p{}; return split(p) ? p.month : -1; }
int OleDateTime::GetDay() const { Parts p{}; return split(p) ? p.day : -1; }
int OleDateTime::GetHour() const { Parts p{}; return split(p) ? p.hour : -1; }
int OleDateTime::GetMinute() const { Parts p{}; return split(p) ? p.minute : -1; }
int OleDateTime::GetSecond() const { Parts p{}; return split(p) ? p.second : -1; }
int OleDateTime::GetDayOfWeek() const { Parts p{}; return split(p) ? p.dayOfWeek : -1; }
int OleDateTime::GetDayOfYear() const { Parts p{}; return split(p) ? p.dayOfYear : -1; }

std::string OleDateTime::Format(std::string_view format) const
{
    Parts p{};
    if (!split(p))
        return {};
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that ends the format has no code after it and is copied as it stands.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        bool noPad = false;
        char code = format[++i];
        // '#' drops the zero padding: day 5 is "05" with %d and "5" with %#d. A format that ends
        // in "%#" falls through to the default case and is kept.
        if (code == '#' && i + 1 < format.size()) {
            noPad = true;
            code = format[++i];
        }
        switch (code) {
        case 'a': out.append(kDayNames[p.dayOfWeek - 1], 3); break;
        case 'A': out += kDayNames[p.dayOfWeek - 1]; break;
        case 'b': out.append(kMonthNames[p.month - 1], 3); break;
        case 'B': out += kMonthNames[p.month - 1]; break;
        case 'd': appendNumber(out, p.day, 2, noPad); break;
        case 'H': appendNumber(out, p.hour, 2, noPad); break;
        // Hours 0 and 12 both show as 12.
        case 'I': appendNumber(out, p.hour % 12 == 0 ? 12 : p.hour % 12, 2, noPad); break;
        case 'j': appendNumber(out, p.dayOfYear, 3, noPad); break;
        case 'm': appendNumber(out, p.month, 2, noPad); break;
        case 'M': appendNumber(out, p.minute, 2, noPad); break;
        case 'p': out += p.hour < 12 ? "AM" : "PM"; break;
        case 'S': appendNumber(out, p.second, 2, noPad); break;
        case 'w': appendNumber(out, p.dayOfWeek - 1, 1, noPad); break;
        case 'y': appendNumber(out, p.year % 100, 2, noPad); break;
        case 'Y': appendNumber(out, p.year, 4, noPad); break;
        case 'c': // the fixed form of the C runtime's "C" locale
            appendNumber(out, p.month, 2, false);
            out += '/';
            appendNumber(out, p.day, 2, false);
            out += '/';
            appendNumber(out, p.year % 100, 2, false);
            out += ' ';
            appendNumber(out, p.hour, 2, false);
            out += ':';
            appendNumber(out, p.minute, 2, false);
            out += ':';
            appendNumber(out, p.second, 2, false);
            break;
        case '%': out += '%'; break;
        default: // not a code we know: keep the text as written
            out += '%';
            if (noPad)
                out += '#';
            out += code;
            break;
        }
    }
    return out;
}

QString OleDateTime::FormatQ(std::string_view format) const
{
    const std::string text = Format(format);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool OleDateTime::ParseDateTime(std::string_view text)
{
    Cursor c{text};
    c.skipSpaces();
    // The defaults are day 0 at midnight, so a text with only a time or only a date still gives a
    // full set of fields.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    bool ok = false;
    // A letter can only begin the long form. Empty text peeks as NUL, goes to the numeric branch
    // and fails there.
    if (std::isalpha(static_cast<unsigned char>(c.peek()))) {
        ok = parseLongDate(c, y, mo, d);
        if (ok) {
            c.skipSpaces();
            if (!c.atEnd())
                ok = parseTime(c, h, mi, s);
        }
    } else {
        // A time alone has its ':' within the first three characters.
        const size_t colon = text.find(':', c.pos);
        const size_t dateSep = text.find_first_of("/-", c.pos);
        // "9:30" has its colon at 1 and "09:30" at 2, while in "2024-03-15 09:30" it comes far
        // later and after a '-'.
        const bool timeOnly = colon != std::string_view::npos && colon <= c.pos + 2
                              && (dateSep == std::string_view::npos || dateSep > colon);
        if (timeOnly) {
            ok = parseTime(c, h, mi, s);
        } else {
            ok = parseNumericDate(c, y, mo, d);
            // 'T' lets the ISO form "2024-03-15T09:30" through; blanks with no time after them are
            // accepted too.
            if (ok && (c.peek() == ' ' || c.peek() == 'T')) {
                ++c.pos;
                c.skipSpaces();
                if (!c.atEnd())
                    ok = parseTime(c, h, mi, s);
            }
        }
    }
    c.skipSpaces();
    // The whole text must be used up, so a fraction as in "09:30:00.5" makes the parse fail.
    if (!ok || !c.atEnd()) {
        m_dt = 0.0;
        m_status = invalid;
        return false;
    }
    // Parsing checks form only; a date such as 2024-02-30 gets this far and is refused here.
    return SetDateTime(y, mo, d, h, mi, s) == 0;
}

bool OleDateTime::operator==(const OleDateTime& other) const
{
    return toLinear(m_dt) == toLinear(other.m_dt);
}

bool OleDateTime::operator<(const OleDateTime& other) const
{
    // 06:00 on 1899-12-29 is stored as -1.25 and noon as -1.5; only the linear -0.75 and -0.5
    // stand in time order.
    return toLinear(m_dt) < toLinear(other.m_dt);
}

OleDateTime OleDateTime::operator+(OleDateTimeSpan span) const
{
    if (m_status != valid)
        return Invalid();
    // One day after a stored -1.25 is -0.75 + 1 = 0.25, 06:00 on day 0; adding to the stored value
    // would give -0.25.
    const double linear = toLinear(m_dt) + span.GetTotalDays();
    // Results outside the years 100 to 9999, and NaN, become invalid.
    if (!(linear >= kMinDayNumber && linear < kMaxDayNumber))
        return Invalid();
    return OleDateTime(fromLinear(linear));
}

OleDateTime OleDateTime::operator-(OleDateTimeSpan span) const { return *this + (-span); }

OleDateTimeSpan OleDateTime::operator-(const OleDateTime& other) const
{
    return OleDateTimeSpan(toLinear(m_dt) - toLinear(other.m_dt));
}

} // namespace halv
