#pragma once

// Texts of counts and values for the chart's data tips, pane headers and
// questions. No state; each returns a new string.

#include <QString>
#include <cstdint>

namespace halv::chart {

// v with a comma before every group of three digits from the right; empty
// for v < 0.
QString FormatWithCommas(int v);
QString FormatWithCommas64(std::int64_t v);

// v rounded half away from zero to three significant digits when it has four
// or more, with commas; a minus sign stays in front.
QString FormatRoundedCount(int v);
QString FormatRoundedCount64(std::int64_t v);
// The count of a double (OBV, volumes summed as doubles): rounded to the
// nearest whole number and held to the 64-bit range, then as above.
QString FormatRoundedCountOf(double v);

// x with three significant digits and a K, M, B or T suffix; "0" for zero and
// for |x| below 1; empty from 1e15 on.
QString FormatScaledValue(double x);

} // namespace halv::chart
