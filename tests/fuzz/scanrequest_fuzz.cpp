// Fuzz target of nyrolink's scan request parser: a line it takes has rows
// within the limit, known field codes for the scan and for every criterion
// with a condition, known conditions, and values that are numbers.
#include "fuzzcheck.h"

#include "nyrolink/scanrequest.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(bytes), size);
    const auto request = nyro::ScanRequest::parse(line);
    if (!request)
        return 0;
    Check(request->rows >= 0 && request->rows <= nyro::ScanRequest::kMaxRows);
    Check(request->field == nyro::ScanRequest::kNoField || nyro::ScanRequest::knownField(request->field));
    for (const auto& c : request->criteria) {
        // A criterion without a condition is none, whatever its field.
        Check(c.condition == nyro::ScanRequest::None || c.field == nyro::ScanRequest::kNoField
              || nyro::ScanRequest::knownField(c.field));
        Check(c.condition >= nyro::ScanRequest::None && c.condition <= nyro::ScanRequest::Smallest);
        Check(!std::isnan(c.value1) && !std::isnan(c.value2));
    }
    return 0;
}
