#pragma once

#include "nyrolink/scanrequest.h"

#include <optional>
#include <vector>

namespace nyro {

class HistorySource;
class MarketEngine;

// Ranks the market's listed equities for a scan request: those on the
// markets of its exchange mask (preferred issues only with the mask's bit
// 8) that pass every criterion, ordered by its field (largest or smallest
// first, ties in list order), at most its row count.
class ScanRanker {
public:
    // Instrument indices, best first.
    static std::vector<int> rank(MarketEngine& engine, HistorySource& history, const ScanRequest& request);
    // The value of a scan field code for an instrument; nullopt when the
    // code is unknown or the instrument has no such value. The year's
    // ranges are those its fundamentals carry.
    static std::optional<double> fieldValue(MarketEngine& engine, HistorySource& history, int index, int code);
    // Whether an instrument is on the markets and issue kinds of a mask.
    static bool inMask(MarketEngine& engine, int index, int mask);
};

} // namespace nyro
