#pragma once

// The y scales of the study panes: ticks and labels of the value studies,
// the volume pane's axis and the divisor that keeps volumes in 32 bits.

#include <QString>

#include <cstdint>
#include <vector>

namespace halv::chart {

class CStudyScale {
public:
    struct Ticks {
        double first = 0;
        double step = 0;
        int exponent = 0;
    };
    struct Label {
        double value = 0;
        QString text;
    };
    struct Axis {
        bool valid = false; // false: no defined value, labels only cleared
        double top = 0;     // shown maximum
        double max = 0;     // upper bound
        double first = 0;   // shown minimum
        double min = 0;     // lower bound
        double step = 0;
        std::vector<Label> labels;
    };

    static Ticks ComputeTickStep(double high, double low, int divisions);
    // The value studies' axis over the largest and smallest value shown.
    static Axis ValueAxis(double max, double min);
    // The volume pane's axis, in display units.
    static Axis VolumeAxis(std::int64_t max);

    // Volumes in display units: every value divided by one power of ten so
    // that each fits a signed 32-bit integer.
    struct ScaledVolumes {
        std::vector<std::int64_t> values;
        std::int64_t divisor = 1;
    };
    static ScaledVolumes ScaleVolumes(const std::vector<std::int64_t>& volumes);
};

} // namespace halv::chart
