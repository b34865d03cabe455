/*
 * Turns value ranges and volumes into axis ticks, label texts and numbers of 32-bit size for the
 * study panes, through static functions that keep no state. ValueAxis widens its range by a
 * margin, takes step, first tick and exponent from ComputeTickStep and writes labels upward from
 * there. VolumeAxis picks a whole-number step from its maximum alone, in the display units
 * ScaleVolumes produces.
 */
#include "controls/chart/studies/studyscale.h"

#include <cmath>
#include <limits>

namespace halv::chart {

CStudyScale::Ticks CStudyScale::ComputeTickStep(double high, double low, int divisions)
{
    Ticks t;
    const double r = (high - low) / divisions;
    if (!(r > 0) || !std::isfinite(r)) {
        t.step = 1;
        t.first = std::isfinite(low) ? std::floor(low) : 0;
        return t;
    }
    // Finds the power of ten d for which r / d lies between 1 and 10, with e its exponent. A range
    // of 100 to 110 over 4 gives r = 2.5, d = 1 and a step of 2.5 from 100.
    double d = 1;
    int e = 0;
    if (r > 1) {
        while (d < r) {
            d *= 10;
            ++e;
        }
        d /= 10;
        --e;
    } else {
        while (d > r) {
            d /= 10;
            --e;
        }
    }
    const double m = r / d;
    double mantissa;
    if (m < 1.41) {
        mantissa = 1;
    } else if (m < 2.24) {
        mantissa = 2;
    } else if (m < 3.36) {
        mantissa = 2.5;
        // 2.5 needs one decimal more than its power of ten, so the exponent drops and the label
        // reads 102.5.
        --e;
    } else if (m < 7.07) {
        mantissa = 5;
    } else {
        mantissa = 1;
        ++e;
        d *= 10;
    }
    t.step = mantissa * d;
    t.exponent = e;
    t.first = std::floor(low / t.step) * t.step;
    return t;
}

CStudyScale::Axis CStudyScale::ValueAxis(double max, double min)
{
    Axis a;
    if (max < min || !std::isfinite(max) || !std::isfinite(min))
        return a;
    if (max == min) {
        if (max > 0)
            min = 0;
        else if (max < 0)
            max = 0;
        else
            max = 1;
    }
    const double margin = (max - min) * 0.015;
    const double top = max + margin;
    const Ticks t = ComputeTickStep(top, min - margin, 4);
    struct Suffix {
        double power;
        int digits;
        const char* letter;
    };
    static constexpr Suffix kSuffixes[] = {{1e12, 12, "T"}, {1e9, 9, "B"}, {1e6, 6, "M"}, {1e3, 3, "K"}};
    double power = 1;
    int e = t.exponent;
    QString letter;
    for (const Suffix& s : kSuffixes) {
        // The suffix follows the step, not the value: step 2500 has exponent 2, less 3 for K is
        // -1, hence one decimal and "2.5K".
        if (t.step >= s.power) {
            power = s.power;
            e -= s.digits;
            letter = QString::fromLatin1(s.letter);
            break;
        }
    }
    const int decimals = e < 0 ? -e : 0;
    // Leaves the top 4 percent unlabelled: for 30 to 70, top is 70.6 and the first tick 20, so end
    // is 68.576 and 70 gets no label.
    const double end = top - (top - t.first) * 0.04;
    for (int i = 0;; ++i) {
        double v = t.first + i * t.step;
        if (!(v < end))
            break;
        if (-t.step / 2 < v && v < t.step / 2)
            v = 0;
        a.labels.push_back({v, QString::number(v / power, 'f', decimals) + letter});
    }
    a.valid = true;
    a.top = top;
    a.max = max;
    a.first = t.first;
    a.min = min;
    a.step = t.step;
    return a;
}

CStudyScale::Axis CStudyScale::VolumeAxis(std::int64_t max)
{
    // With max at 10 or more, q is at least 3 and d reaches 10 before it is divided back. A q of 1
    // would leave d at 0 and m would divide by it.
    if (max < 10)
        max = 1000;
    Axis a;
    const auto top = static_cast<std::int64_t>(static_cast<double>(max) * 1.04);
    const std::int64_t q = top / 3;
    std::int64_t d = 1;
    int e = 0;
    while (q > d) {
        d *= 10;
        ++e;
    }
    d /= 10;
    --e;
    const std::int64_t m = q / d;
    const std::int64_t step = (m < 2 ? 1 : m < 5 ? 2 : 5) * d;
    for (std::int64_t v = step; v <= max; v += step) {
        QString text;
        if (e <= 2)
            text = QString::number(v);
        else if (e <= 5)
            text = QString::number(v / 1000) + QLatin1Char('K');
        else if (e <= 8)
            text = QString::number(v / 1000000) + QLatin1Char('M');
        else
            text = QString::number(v / 1000000000) + QLatin1Char('B');
        a.labels.push_back({static_cast<double>(v), text});
    }
    a.valid = true;
    a.top = static_cast<double>(top);
    a.max = static_cast<double>(max);
    a.step = static_cast<double>(step);
    return a;
}

CStudyScale::ScaledVolumes CStudyScale::ScaleVolumes(const std::vector<std::int64_t>& volumes)
{
    ScaledVolumes s;
    s.values.reserve(volumes.size());
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kSmallest = std::numeric_limits<std::int32_t>::min();
    for (std::int64_t raw : volumes) {
        std::int64_t v = raw / s.divisor;
        while (v > kLargest || v < kSmallest) {
            v /= 10;
            s.divisor *= 10;
            // Values already stored follow each new division, so all share one divisor: 30 then
            // 5000000000 end as 3 and 500000000 with divisor 10.
            for (std::int64_t& old : s.values)
                old /= 10;
        }
        s.values.push_back(v);
    }
    return s;
}

} // namespace halv::chart
