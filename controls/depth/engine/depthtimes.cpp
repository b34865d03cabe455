/*
 * Splits packed times into fields for display, and takes ages field by field, because subtracting
 * two packed values would not carry at 60.
 */
#include "controls/depth/engine/depthtimes.h"

#include <cstdio>

namespace halv::depth {

namespace {

struct Hms {
    int64_t h, m, s;
};

// The hour is not wrapped, so the caller must pass a valid time; 93,005,250,000 gives 9, 30 and 5.
Hms Split(int64_t t)
{
    return {t / 10'000'000'000LL, (t / 100'000'000LL) % 100, (t / 1'000'000LL) % 100};
}

} // namespace

QString FormatQuoteTime(int64_t t)
{
    if (t <= 0)
        return QStringLiteral("00:00:00.000000");
    const Hms x = Split(t);
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%06lld", static_cast<long long>(x.h),
                  static_cast<long long>(x.m), static_cast<long long>(x.s), static_cast<long long>(t % 1'000'000));
    return QString::fromLatin1(text);
}

QString FormatElapsedTime(int64_t later, int64_t earlier)
{
    const Hms a = Split(later);
    const Hms b = Split(earlier);
    int64_t s = a.s - b.s, m = a.m - b.m, h = a.h - b.h;
    // Borrow seconds before minutes, since this may push the minutes below zero: 10:00:05 less
    // 09:59:50 gives 00:00:15.
    if (s < 0) {
        s += 60;
        --m;
    }
    if (m < 0) {
        m += 60;
        --h;
    }
    if (h < 0)
        return QStringLiteral("00:00:00");
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m),
                  static_cast<long long>(s));
    return QString::fromLatin1(text);
}

} // namespace halv::depth
