// Quote lines from a loopback peer to a window on this (the user interface)
// thread: the ticker's socket, whose reader queues lines and wakes the window
// once for all that wait, against the line socket's one blocking hand-over a
// line. Both under a loop that turns as fast as events come.
//
// Then what the window does with each line at full feed rate, where nearly
// every line is of a second already shown: the tape's reading of the line's
// bytes, against the line made a text and cut into a list of field texts
// (as the tape read lines before) just to look at its time.
#include "bench/benchmain.h"
#include "bench/linestowindow.h"
#include "bench/ratioreporter.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickersock.h"
#include "controls/ticker/engine/tickertape.h"
#include "common/splitstring.h"
#include "platform/windowhandle.h"
#include "platform/leadingnumber.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 20000;

void BM_LineByLine(benchmark::State& state)
{
    benchloop::LineByLineToWindow(state, kLines);
}
BENCHMARK(BM_LineByLine)->UseRealTime();

void BM_TickerBatches(benchmark::State& state)
{
    long long lines = 0;
    halv::ticker::CTickerSock socket;
    halv::WindowHandle window([&](halv::MsgId msg, halv::WParam, halv::LParam) -> halv::LResult {
        if (msg == halv::ticker::WM_TICKER_LINES_WAITING)
            socket.TakeLines([&](halv::MsgId, const char* line) {
                ++lines;
                benchmark::DoNotOptimize(line[0]);
            });
        return 0;
    });
    benchloop::LinesToWindow(state, socket, window.hwnd(), kLines, lines);
}
BENCHMARK(BM_TickerBatches)->UseRealTime();

// Feed quote lines of 50 fields, a trade time at field 17; a new second
// every thousand lines.
std::vector<std::string> FeedQuoteLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const std::string time = halv::CFormat("10:%02d:%02dt", (i / 1000 / 60) % 60, (i / 1000) % 60);
        std::string line = "Q,IBM,," + std::to_string(121 + i % 7) + ".25,0.22,,,1000";
        for (int field = 8; field < 50; ++field)
            line += field == 17 ? "," + time : field == 47 ? ",2" : ",0.00";
        lines.push_back(line);
    }
    return lines;
}

void BM_QuoteLinesAsFieldTexts(benchmark::State& state)
{
    const std::vector<std::string> lines = FeedQuoteLines(kLines);
    QString lastTime;
    QStringList fields;
    for (auto _ : state)
        for (const std::string& line : lines) {
            halv::SplitString(QLatin1Char(','), QString::fromLatin1(line.data(), qsizetype(line.size())), fields);
            if (fields.size() >= 49 && fields[17].left(8) != lastTime)
                lastTime = fields[17].left(8);
        }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_QuoteLinesAsFieldTexts);

void BM_TapeQuoteLines(benchmark::State& state)
{
    const std::vector<std::string> lines = FeedQuoteLines(kLines);
    halv::ticker::CTickerTape tape;
    tape.SetSymbols({QStringLiteral("IBM")});
    const halv::ticker::CTickerFilter filter;
    for (auto _ : state)
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(tape.UpdateQuote(std::string_view(line), true, filter).accepted);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TapeQuoteLines);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::Ratio ratio{
        "BM_LineByLine", "BM_TickerBatches",
        "lines/s to the window's thread: ticker's batches %.3g, one hand-over a line %.3g, ratio %.1f\n"};
    return halvbench::RunRatio<QCoreApplication>(
        argc, argv,
        {.about = "Quote lines to a window: the ticker socket's batches, against one blocking hand-over a line; "
                  "the tape's reading of quote lines, against cutting them into field texts."},
        ratio, [](const RatioReporter& reporter) {
            const double fieldTexts = reporter.RateOf("BM_QuoteLinesAsFieldTexts");
            const double tape = reporter.RateOf("BM_TapeQuoteLines");
            if (fieldTexts > 0 && tape > 0)
                std::printf("quote lines/s read by the window: the tape %.3g, cut into field texts %.3g, ratio %.1f\n",
                            tape, fieldTexts, tape / fieldTexts);
        });
}
