#pragma once

#include <QString>
#include <array>

namespace halv::scan {

inline constexpr int kScanFieldCount = 84;

// One result symbol's field texts, indexed by the scan field table's column.
struct ScanRow {
    QString symbol;
    std::array<QString, kScanFieldCount> fields;
};

} // namespace halv::scan
