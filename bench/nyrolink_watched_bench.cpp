// CPU per level-1 line the simulated market makes at the default rate, with
// 20,000 symbols watched against 1,000: the rate is shared out, so both
// send about the same lines a second, and the cost should follow the lines,
// not the symbols watched. Each iteration is one 10 ms tick of the feed: the
// engine streams what is due and every update is formatted as a Q line,
// once every symbol has updated (and its line's template is made).
#include "bench/benchmain.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/fieldlayout.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/marketengine.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int64_t kTickUs = 10000;
constexpr int64_t kOpenUs = 34200LL * 1000000; // 09:30
constexpr int kTicks = 30000;                  // five minutes of the session

// Formats every update as the level-1 server does, and counts them.
class Lines : public nyro::EngineListener {
public:
    explicit Lines(nyro::MarketEngine& engine) : engine_(engine) {}
    void onUpdate(int index) override
    {
        line_.clear();
        formatter_.appendUpdate(line_, engine_, index, 0, layout_);
        ++lines;
    }
    void onHeadline(const nyro::Headline&) override {}
    void onSecond() override {}
    int64_t lines = 0;

private:
    nyro::MarketEngine& engine_;
    nyro::LineFormatter formatter_;
    const nyro::FieldLayout layout_;
    std::string line_;
};

void BM_StreamWatched(benchmark::State& state)
{
    const int watched = int(state.range(0));
    // Enough symbols that 20,000 equities are listed.
    nyro::MarketEngine engine(1, nyro::SessionClock(2024, 1, 5, kOpenUs), watched + 8000);
    const nyro::Universe& u = engine.universe();
    int count = 0;
    for (int i = 0; i < u.size() && count < watched; ++i)
        if (u.at(i).kind == nyro::InstrumentKind::Equity && !u.at(i).noRights) {
            engine.watch(i);
            ++count;
        }
    if (count < watched) {
        state.SkipWithError("the market lists too few equities");
        return;
    }
    const int pace = nyro::MarketEngine::paceFor(nyro::FeedOptions().rate, watched);
    engine.setPaces({{kOpenUs, pace}});
    Lines lines(engine);
    engine.setListener(&lines);
    // Not timed: every symbol joins its grid and updates once, so each
    // line's template is made, at whatever pace.
    int64_t now = kOpenUs;
    for (const int64_t warm = kOpenUs + nyro::MarketEngine::stepOfPace(pace) + kTickUs; now < warm;) {
        now += kTickUs;
        engine.setTimeOfDay(now);
        engine.streamTo(now);
    }
    lines.lines = 0;
    for (auto _ : state) {
        now += kTickUs;
        engine.setTimeOfDay(now);
        engine.streamTo(now);
    }
    engine.setListener(nullptr);
    state.SetItemsProcessed(lines.lines);
    state.counters["lines_per_tick"] = double(lines.lines) / double(state.iterations());
}

BENCHMARK(BM_StreamWatched)->Arg(1000)->Arg(20000)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "CPU per level-1 line at the default rate, 20,000 symbols watched against 1,000."};
    const halvbench::Ratio ratio{"BM_StreamWatched/1000", "BM_StreamWatched/20000",
                                 "lines per CPU second: %.3g at 20,000 watched, %.3g at 1,000; ratio %.2fx (goal: "
                                 ">= 0.25, CPU per line within a small factor)\n"};
    return halvbench::RunRatio<QCoreApplication>(argc, argv, setup, ratio);
}
