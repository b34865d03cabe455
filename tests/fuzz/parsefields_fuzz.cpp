// Fuzz target of the level-1 field parser. The first byte picks the table;
// the rest is lines, separated by "\n", parsed one after the other into the
// same record so that change states and the tick history carry over.
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"
#include "fuzzcheck.h"
#include "fuzznames.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace halv;

namespace {

template <class Rec, class Each>
void ParseLines(std::string_view data, std::span<const sQuoteField<Rec>> table, Each&& check)
{
    static const FuzzNames names;
    Rec rec;
    while (!data.empty()) {
        const size_t nl = data.find('\n');
        ParseFields(data.substr(0, nl), table, rec, (data.size() & 1) ? &names : nullptr);
        check(rec);
        data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    switch (bytes[0] % 3) {
    case 0:
        ParseLines<sQuoteRec>(data, L1UpdateTable(), [](const sQuoteRec& q) {
            Check(q.tick.value.size() <= 10);
            CheckState(q.tick);
            CheckState(q.bid);
            CheckState(q.totalVolume);
            CheckState(q.lastDate);
        });
        break;
    case 1:
        ParseLines<sFundamentalRec>(data, L1FundamentalTable(), [](const sFundamentalRec& f) {
            CheckState(f.split1.date);
            CheckState(f.exDivDate);
            CheckState(f.sharesOut);
            // Counts past 2^63-1 are refused.
            Check(f.avgVol.value <= uint64_t(INT64_MAX) && f.sharesOut.value <= uint64_t(INT64_MAX)
                  && f.shortInterest.value <= uint64_t(INT64_MAX));
        });
        break;
    default:
        ParseLines<sRegQuoteData>(data, L1RegionalTable(), [](const sRegQuoteData& r) {
            Check(r.bidTime.marker == 0 || std::string_view("tTbao").find(r.bidTime.marker) != std::string_view::npos);
        });
        break;
    }
    return 0;
}
