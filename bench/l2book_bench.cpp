// Level-2 book updates per second: one '2' line parsed and applied with all
// eight side orders kept, against a baseline that applies the same quote and
// sorts the eight side arrays from scratch.

#include "bench/benchmain.h"
#include "datalayer/l2datasocket.h"
#include "datalayer/l2symbolrec.h"
#include "platform/leadingnumber.h"
#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// With 20,000 lines spread over 40 ids, nearly every line changes a maker already in the book
// rather than adding one.
constexpr int kMakers = 40;
constexpr int kLines = 20000;

const std::vector<std::string>& quoteLines()
{
    // Built once, on the first call, which both benchmarks make before their timed loop; the fixed
    // seed and the shared vector give both the same input.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        std::mt19937 rng(3);
        for (int i = 0; i < kLines; ++i) {
            const int m = int(rng() % kMakers);
            v.push_back(halv::CFormat(
                "2,IBM,M%03d,%d.%02d,%d.%02d,%d,%d,09:%02d:%02d.%06d,2024-01-05,%s,09:%02d:%02d.%06d,T,T,", m, 120,
                int(rng() % 20), 121, int(rng() % 20), 100 * int(1 + rng() % 10), 100 * int(1 + rng() % 10),
                30 + i / 3600 % 30, i / 60 % 60, i, rng() % 9 ? "4F" : "4C", 30 + i / 3600 % 30, i / 60 % 60, i));
        }
        return v;
    }();
    return lines;
}

void KeptOrders(benchmark::State& state)
{
    const auto& lines = quoteLines();
    const halv::MarketMakerNames names;
    for (auto _ : state) {
        // A new book each iteration, so every pass starts empty and includes the first insert of
        // each maker.
        halv::CL2SymbolRec book("IBM", false);
        std::string symbol;
        halv::CL2MMIDRec entry;
        for (const std::string& l : lines) {
            halv::CL2DataSocket::ParseMarketMakerQuote(l, symbol, entry);
            book.UpdateEntry(entry, names);
        }
        benchmark::DoNotOptimize(book.GetEntry(halv::kL2BidBySizeUp, 0));
    }
    state.SetItemsProcessed(int64_t(lines.size()) * state.iterations());
}

void FullResortBaseline(benchmark::State& state)
{
    const auto& lines = quoteLines();
    for (auto _ : state) {
        // Owns the records; the lists below hold plain pointers into them.
        std::map<std::string, std::unique_ptr<halv::CL2MMIDRec>> byId;
        std::vector<halv::CL2MMIDRec*> lists[halv::kL2ListCount];
        std::string symbol;
        halv::CL2MMIDRec entry;
        for (const std::string& l : lines) {
            halv::CL2DataSocket::ParseMarketMakerQuote(l, symbol, entry);
            auto& slot = byId[std::string(entry.MMID())];
            if (!slot) {
                // A new maker joins every list once. A known one is overwritten in place below, so
                // the pointers stay valid and only the order can be stale.
                slot = std::make_unique<halv::CL2MMIDRec>(entry);
                for (auto& list : lists)
                    list.push_back(slot.get());
            } else {
                *slot = entry;
            }
            // List 0 is left unsorted, in order of first appearance.
            for (int list = 1; list < halv::kL2ListCount; ++list)
                std::sort(lists[list].begin(), lists[list].end(), [list](const auto* a, const auto* b) {
                    return halv::CL2SymbolRec::Compare(list, *a, *b, false) < 0;
                });
        }
        benchmark::DoNotOptimize(lists[5].data());
    }
    state.SetItemsProcessed(int64_t(lines.size()) * state.iterations());
}

BENCHMARK(FullResortBaseline);
BENCHMARK(KeptOrders);

} // namespace

int main(int argc, char** argv)
{
    // BENCHMARK registers each function under its own name, so a rename must be repeated in these
    // strings.
    return halvbench::RunRatio(
        argc, argv, {.about = "Level-2 book updates: the side orders kept, against a re-sort of every side."},
        {"FullResortBaseline", "KeptOrders", "book updates/s: kept orders %.3g, full re-sort %.3g, ratio %.2fx\n"});
}
