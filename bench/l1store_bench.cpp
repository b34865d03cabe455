// Level-1 update lines through the store: the socket's line assembly, the
// field parsing and the record update, with paint posts counted instead of
// queued; against a plain baseline that splits each line into strings and
// converts them with the standard library, and two competent ones that read
// the fields in place: one splits the line into views and then converts them
// with strtod, the other converts each field with std::from_chars in the one
// pass over the line. Also the heap held per watched symbol with 10,000
// symbols watched.

#include "bench/benchmain.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "platform/leadingnumber.h"
#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace halv;

namespace {

constexpr int kSymbols = 100;
constexpr int kLines = 2000;

class BenchNames : public CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override
    {
        static const std::string_view names[] = {"", "OTC", "OTCBB", "PINK", "NMS", "NASDAQ", "NYSEALT",
                                                 "NYSE", "CHX", "PSE", "BSE", "PHLX", "CSE"};
        return id >= 0 && id < long(std::size(names)) ? names[id] : std::string_view();
    }
    std::string_view SecurityTypeName(long id) const override { return id == 1 ? "EQUITY" : ""; }
};

std::string SymbolName(int i)
{
    return "SYM" + std::to_string(i);
}

// Full 68-field update lines as the feed sends them, LF ended.
const std::string& RecordedLines()
{
    static const std::string stream = [] {
        std::string s;
        for (int i = 0; i < kLines; ++i) {
            const int sym = i % kSymbols;
            const double last = 20.0 + sym + (i % 37) * 0.01;
            const int sec = i % 60;
            s += halv::CFormat(
                "Q,%s,%X,%.2f,%.4f,%d,%.2f,%.2f,%.2f,%.2f,%d,%d,%d,%.2f,,%.2f,%.2f,%.2f,,0,,,,%.2f,,%.4f,%.2f,"
                "%.2f,%.2f,1,%.4f,%u,14,2,,%d,,,,,%d,09:30:%02d,09:30:%02d,%.4f,%d,,01/05/2024,7,5,8-9-10,%s,"
                ",%.2f,%d,09:30:%02d.%06d,7,01/05/2024,%.2f,%d,09:30:%02d.%06d,7,01/05/2024,%.2f,%.2f,%.2f,%d,"
                "09:30:%02d.%06d,7,01/05/2024,\n",
                SymbolName(sym).c_str(), 7, (i % 50) * 0.01 - 0.25, (i % 50) * 0.0001, 100000 + i * 100,
                last + 0.5, last - 0.5, last - 0.01, last + 0.01, 100 + i % 9 * 100, 200 + i % 7 * 100,
                i % 3 == 0 ? 173 : i % 3 == 1 ? 175 : 183, 1.0, last - 0.2, last - 0.1, 0.02, 15.5,
                (i % 13) * 0.01, 0.01, -0.01, 0.2, 0.25, 1234567890u + unsigned(i), 200000 + sym, 1000 + i, sec,
                sec, last, 100000 + i, i % 2 ? "C" : "b", last, 100, sec, i * 7 % 1000000, last, 100, sec,
                i * 7 % 1000000, 0.01, 0.02, last, 100, sec, i * 7 % 1000000);
        }
        return s;
    }();
    return stream;
}

// Every recorded line painted once per iteration, or the run is marked;
// then the rate in lines and bytes.
void ReportLines(benchmark::State& state, long long paints, bool clean)
{
    if (paints != static_cast<long long>(kLines) * state.iterations() || !clean)
        state.SkipWithError("lines lost");
    state.SetItemsProcessed(static_cast<int64_t>(kLines) * state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(RecordedLines().size()) * state.iterations());
}

void StoreQLines(benchmark::State& state)
{
    BenchNames names;
    CL1DataStore store;
    long long paints = 0;
    store.SetPaintPoster([&paints](Hwnd, MsgId, WParam, LParam) { ++paints; });
    store.Socket().SetNameResolver(&names);
    const std::string keyOk = "S,KEYOK\n"; // the flag, without a link
    store.Socket().AssembleLines(keyOk.data(), keyOk.size());
    for (int i = 0; i < kSymbols; ++i)
        store.Watch(SymbolName(i), Hwnd{0x10000u + unsigned(i)});
    const std::string& lines = RecordedLines();
    paints = 0;
    for (auto _ : state)
        store.Socket().AssembleLines(lines.data(), lines.size());
    ReportLines(state, paints, store.Socket().BadLineCount() == 0);
}

// The plain way: a vector of strings per line, numbers by the C library.
struct PlainQuote {
    double numbers[kL1UpdateFieldCount] = {};
    std::string texts[kL1UpdateFieldCount];
};

void PlainBaseline(benchmark::State& state)
{
    const std::string& lines = RecordedLines();
    const auto table = L1UpdateTable();
    std::unordered_map<std::string, PlainQuote> quotes;
    long long paints = 0;
    for (auto _ : state) {
        size_t start = 0;
        while (start < lines.size()) {
            const size_t end = lines.find('\n', start);
            const std::string line = lines.substr(start, end - start);
            start = end + 1;
            std::vector<std::string> fields;
            size_t from = 0;
            for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
                fields.push_back(line.substr(from, comma - from));
            if (fields.size() < 1 + kL1UpdateFieldCount)
                continue;
            PlainQuote& q = quotes[fields[1]];
            for (size_t i = 0; i < kL1UpdateFieldCount; ++i) {
                const std::string& f = fields[i + 1];
                if (f.empty())
                    continue;
                switch (table[i].type) {
                case kFieldInt:
                case kFieldCount:
                case kFieldHex:
                    q.numbers[i] = std::strtol(f.c_str(), nullptr, table[i].type == kFieldHex ? 16 : 10);
                    break;
                case kFieldPrice:
                case kFieldPercent:
                case kFieldTradePrice:
                    q.numbers[i] = std::strtod(f.c_str(), nullptr);
                    break;
                default:
                    q.texts[i] = f;
                    break;
                }
            }
            ++paints;
        }
    }
    ReportLines(state, paints, true);
}

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The competent way with strtod: no line copy, the fields as views into the
// stream in a vector kept from line to line, numbers converted where they
// stand (strtol and strtod stop at the comma), texts assigned into kept
// strings, and the quote found by a heterogeneous map find.
void CompetentBaseline(benchmark::State& state)
{
    const std::string& lines = RecordedLines();
    const auto table = L1UpdateTable();
    std::unordered_map<std::string, PlainQuote, ViewHash, std::equal_to<>> quotes;
    std::vector<std::string_view> fields;
    long long paints = 0;
    for (auto _ : state) {
        const char* p = lines.data();
        const char* const end = p + lines.size();
        while (p < end) {
            const char* const nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const std::string_view line(p, size_t((nl ? nl : end) - p));
            p = nl ? nl + 1 : end;
            fields.clear();
            for (size_t from = 0, comma; (comma = line.find(',', from)) != std::string_view::npos; from = comma + 1)
                fields.push_back(line.substr(from, comma - from));
            if (fields.size() < 1 + kL1UpdateFieldCount)
                continue;
            auto it = quotes.find(fields[1]);
            if (it == quotes.end())
                it = quotes.emplace(std::string(fields[1]), PlainQuote()).first;
            PlainQuote& q = it->second;
            for (size_t i = 0; i < kL1UpdateFieldCount; ++i) {
                const std::string_view f = fields[i + 1];
                if (f.empty())
                    continue;
                switch (table[i].type) {
                case kFieldInt:
                case kFieldCount:
                case kFieldHex:
                    q.numbers[i] = double(std::strtol(f.data(), nullptr, table[i].type == kFieldHex ? 16 : 10));
                    break;
                case kFieldPrice:
                case kFieldPercent:
                case kFieldTradePrice:
                    q.numbers[i] = std::strtod(f.data(), nullptr);
                    break;
                default:
                    q.texts[i].assign(f.data(), f.size());
                    break;
                }
            }
            ++paints;
        }
    }
    ReportLines(state, paints, true);
}

// The competent way in C++20: one pass over each line, each field converted
// with std::from_chars as soon as its comma is found, the quote found by a
// heterogeneous map find once the symbol has passed. A line that ends short
// keeps what it brought and is not counted as painted.
void FromCharsBaseline(benchmark::State& state)
{
    const std::string& lines = RecordedLines();
    const auto table = L1UpdateTable();
    std::unordered_map<std::string, PlainQuote, ViewHash, std::equal_to<>> quotes;
    long long paints = 0;
    for (auto _ : state) {
        const char* p = lines.data();
        const char* const end = p + lines.size();
        while (p < end) {
            const char* const nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* const lineEnd = nl ? nl : end;
            PlainQuote* q = nullptr;
            size_t field = 0; // 0 the type, then the update fields, the symbol first
            for (const char* f = p; f < lineEnd; ++field) {
                const char* comma = static_cast<const char*>(std::memchr(f, ',', size_t(lineEnd - f)));
                if (!comma)
                    break; // the text after the last comma is no field
                if (field == 1) {
                    const std::string_view symbol(f, size_t(comma - f));
                    auto it = quotes.find(symbol);
                    if (it == quotes.end())
                        it = quotes.emplace(std::string(symbol), PlainQuote()).first;
                    q = &it->second;
                }
                if (field >= 1 && field < 1 + kL1UpdateFieldCount && comma != f) {
                    const size_t i = field - 1;
                    switch (table[i].type) {
                    case kFieldInt:
                    case kFieldCount:
                    case kFieldHex: {
                        long v = 0;
                        std::from_chars(f, comma, v, table[i].type == kFieldHex ? 16 : 10);
                        q->numbers[i] = double(v);
                        break;
                    }
                    case kFieldPrice:
                    case kFieldPercent:
                    case kFieldTradePrice:
                        std::from_chars(f, comma, q->numbers[i]);
                        break;
                    default:
                        q->texts[i].assign(f, size_t(comma - f));
                        break;
                    }
                }
                f = comma + 1;
            }
            p = nl ? nl + 1 : end;
            if (field >= 1 + kL1UpdateFieldCount)
                ++paints;
        }
    }
    ReportLines(state, paints, true);
}

BENCHMARK(PlainBaseline);
BENCHMARK(CompetentBaseline);
BENCHMARK(FromCharsBaseline);
BENCHMARK(StoreQLines);

// Heap in use after 10,000 symbols are watched, each with a fundamentals
// line and an update line stored, less the heap before; per symbol.
double g_bytesPerSymbol = 0;

void WatchedSymbolMemory(benchmark::State& state)
{
    constexpr int kWatched = 10000;
    BenchNames names;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto* store = new CL1DataStore;
        store->SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        store->Socket().SetNameResolver(&names);
        const std::string keyOk = "S,KEYOK\n";
        store->Socket().AssembleLines(keyOk.data(), keyOk.size());
        std::string lines;
        for (int i = 0; i < kWatched; ++i) {
            const std::string symbol = std::string("W").append(std::to_string(i));
            store->Watch(symbol, Hwnd{0x20000u + unsigned(i)});
            lines = halv::CFormat("F,%s,7,15.2,1200000,130.5,90.25,128,95,1.5,0.5,2,01/15/2024,03/01,,,,"
                                  "1500000,,4.5,4.8,12.5,12,,WATCHED COMPANY NUMBER %d,,55.5,1.1,,1000000,"
                                  "500000,12/31/2023,200000,900000,,2:1 06/01/2010,,,,,,3571,0.25,1,7,"
                                  "01/02/2024,02/03/2024,01/02/2024,02/03/2024,120.5,,,,,334111,,,,\n",
                                  symbol.c_str(), i);
            lines += "Q," + symbol + RecordedLines().substr(RecordedLines().find(',', 2),
                                                             RecordedLines().find('\n') - RecordedLines().find(',', 2) + 1);
            store->Socket().AssembleLines(lines.data(), lines.size());
        }
        const size_t after = mallinfo2().uordblks;
        if (store->SymbolCount() != size_t(kWatched) || store->Socket().BadLineCount() != 0)
            state.SkipWithError("symbols lost");
        g_bytesPerSymbol = double(after - before) / kWatched;
        state.counters["bytes_per_symbol"] = g_bytesPerSymbol;
        state.PauseTiming();
        delete store;
        state.ResumeTiming();
    }
}

BENCHMARK(WatchedSymbolMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The store's socket needs an application.
    const halvbench::BenchSetup setup{
        .about = "Level-1 lines through the store, against plain and competent parsers; heap per symbol."};
    const halvbench::Ratio ratio{
        "PlainBaseline", "StoreQLines",
        "Q lines/s: store %.3g (goal >= 3e6 on one core), plain baseline %.3g, ratio %.2fx (goal >= 5x)\n"};
    return halvbench::RunRatio<QCoreApplication>(argc, argv, setup, ratio, [](const RatioReporter& reporter) {
        if (const double competent = reporter.RateOf("CompetentBaseline"); competent > 0 && reporter.subject > 0)
            std::printf("competent baseline (strtod) %.3g lines/s, ratio %.2fx (goal >= 2x)\n", competent,
                        reporter.subject / competent);
        if (const double fromChars = reporter.RateOf("FromCharsBaseline"); fromChars > 0 && reporter.subject > 0)
            std::printf("competent baseline (std::from_chars, one pass) %.3g lines/s, ratio %.2fx (goal >= 2.5x)\n",
                        fromChars, reporter.subject / fromChars);
        if (g_bytesPerSymbol > 0)
            std::printf("heap per watched symbol (10,000 watched): %.0f bytes (goal <= 1,700); record object %zu "
                        "bytes (quote %zu, fundamentals %zu; a text member %zu)\n",
                        g_bytesPerSymbol, sizeof(CL1SymbolRec), sizeof(sQuoteRec), sizeof(sFundamentalRec),
                        sizeof(sQuoteText));
    });
}
