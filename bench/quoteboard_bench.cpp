// The watch list's two hot paths. The refresh of 2,000 dirty symbols with 20
// shown columns, the store filled from recorded feed lines and a tenth of the
// prices changed per tick: the view's text and state cache against writing
// every cell. And the grid rebuild of 2,000 rows with every known column
// shown (it runs after each typed symbol) against a bare fill of the texts.

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "platform/leadingnumber.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace halv;

namespace {

constexpr int kSymbols = 2000;
// With 2,000 symbols this makes 200 changed prices per tick.
constexpr int kChangedEvery = 10; // a tenth of the symbols change per tick
// Change states of a quote member.
constexpr int kFalling = 1;
constexpr int kRising = 3;

// Takes red from the lowest byte, then green, then blue: 0x0000FF gives (255, 0, 0). The top byte
// is dropped.
QColor FromColorRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Twenty names, each ended by a semicolon, in the form that ApplyNameList takes and AllColumns
// builds too.
const char* const kColumns20 =
    "Symbol;Name;Last;Tick Trend;Tick Vol;Volume;Change;% Change;Trade Time;Bid;B Size;Ask;A Size;Open;High;Low;"
    "Close;Spread;Range;Exchange;";

// Pads the number to four digits, so 7 gives "S0007". The names from S0000 to S1999 are distinct
// and equally long.
std::string SymbolName(int i)
{
    return halv::CFormat("S%04d", i);
}

// The recorded P and F lines of one symbol, given every symbol's name.
struct RecordedLines {
    std::string quote, fundamentals;
    RecordedLines()
    {
        QFile f(QStringLiteral(HALV_QUOTEBOARD_BENCH_DATA "/nyrolink_l1.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        while (!f.atEnd()) {
            const std::string line = f.readLine().trimmed().toStdString();
            // Both prefixes are six characters long. Cutting them off leaves the fields after the
            // symbol, to which FillStore puts each generated name. If several lines match, the
            // last one counts.
            if (line.rfind("P,IBM,", 0) == 0)
                quote = line.substr(6);
            else if (line.rfind("F,IBM,", 0) == 0)
                fundamentals = line.substr(6);
        }
    }
};

// A document and view of its own for each benchmark, while the data store is the one shared
// instance. The view is built on the document, so doc is declared first: members are destroyed in
// reverse order and the view goes before the document it refers to.
struct Fixture {
    std::unique_ptr<CQuoteboardDoc> doc;
    std::unique_ptr<CQuoteboardView> view;
    std::vector<sQuoteRec> quotes;
    int tick = 0;

    explicit Fixture(const QString& columns)
    {
        doc = std::make_unique<CQuoteboardDoc>(false);
        view = std::make_unique<CQuoteboardView>(*doc);
        // The document gets a plain pointer; the fixture keeps ownership of the view.
        doc->SetWindows(nullptr, view.get());
        view->resize(1920, 1080);
        doc->tables.columns.Initialise();
        doc->tables.columns.ApplyNameList(columns);
        view->ResetView();
        // Symbol i is added with the number i + 1, so S0000 goes with 1: row 0 of the grid holds
        // the column names.
        for (int i = 0; i < kSymbols; ++i)
            doc->tables.symbols.AddSymbol(QString::fromStdString(SymbolName(i)), i + 1, false);
        // Once after the whole list is added, not after each symbol.
        doc->tables.symbols.RebuildRowIndex();
    }

    // Gives every symbol the same recorded fields under its own name and keeps the parsed quotes
    // in the fixture. It must run before NextTick, which indexes and changes those kept quotes.
    void FillStore()
    {
        // Static, so the recorded file is read once for all fixtures of the program.
        static const RecordedLines lines;
        CL1DataStore& store = CL1DataStore::Instance();
        quotes.resize(kSymbols);
        for (int i = 0; i < kSymbols; ++i) {
            const std::string name = SymbolName(i);
            sQuoteRec& q = quotes[size_t(i)];
            ParseFields("P," + name + "," + lines.quote, L1UpdateTable(), q);
            sFundamentalRec f;
            ParseFields("F," + name + "," + lines.fundamentals, L1FundamentalTable(), f);
            store.StoreQuote(q);
            store.StoreFundamentals(f);
        }
        doc->feedActive = true;
    }

    // A tenth of the symbols trade, up or down; every symbol is queued.
    void NextTick()
    {
        // Counted up before use, so the first tick changes symbols 1, 11, 21 up to 1991, and the
        // next one 2, 12, 22. After ten ticks every symbol has changed once.
        ++tick;
        CL1DataStore& store = CL1DataStore::Instance();
        for (int i = tick % kChangedEvery; i < kSymbols; i += kChangedEvery) {
            sQuoteRec& q = quotes[size_t(i)];
            // The direction turns every ten ticks: 1 to 9 go up, 10 to 19 down, 20 to 29 up.
            // Symbol 1 rises at tick 1 and falls at tick 11, so prices swing by a cent instead of
            // drifting away over a long run.
            const bool up = (tick / kChangedEvery) % 2 == 0;
            q.last.value += up ? 0.01 : -0.01;
            q.last.state = up ? kRising : kFalling;
            store.StoreQuote(q);
        }
        // Queued by bucket hash, changed or not. Nine tenths of the queued symbols therefore carry
        // the same quote as before, which is the case the cache is measured on.
        for (const auto& [hash, bucket] : doc->tables.symbols.BucketMap())
            doc->QueueSymbol(hash);
    }
};

void RefreshCached(benchmark::State& state)
{
    Fixture f(QString::fromLatin1(kColumns20));
    f.view->RebuildGrid();
    f.FillStore();
    // One full refresh before the loop keeps the first writing of the cells out of the measured
    // time.
    f.view->RefreshAllSymbols();
    for (auto _ : state) {
        // Making the tick's data is not part of the refresh, so the clock stands still for it.
        state.PauseTiming();
        f.NextTick();
        state.ResumeTiming();
        f.doc->RefreshDirtySymbols();
    }
    // One item is one whole tick, not one symbol or cell. The program's end relies on this when it
    // turns a rate into milliseconds: 40 items per second are 25 ms.
    state.SetItemsProcessed(state.iterations());
}

// The same refresh, but every cell's text and colours written each time.
void RefreshEveryCell(benchmark::State& state)
{
    Fixture f(QString::fromLatin1(kColumns20));
    f.view->RebuildGrid();
    f.FillStore();
    CQuoteboardGrid& grid = f.view->Grid();
    const CColumnMap& columns = f.doc->tables.columns;
    const CSettings& settings = f.doc->tables.settings;
    CL1DataStore& store = CL1DataStore::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        f.NextTick();
        state.ResumeTiming();
        // The map is itself the lockable object. It stays locked for the whole pass and is
        // released at the end of the iteration, before the next NextTick queues symbols again.
        std::lock_guard lock(f.doc->updateMap);
        for (long hash : f.doc->updateMap.Keys()) {
            // Carries the place in the bucket from one call to the next, since several symbols can
            // share a hash. It is declared per hash so that each bucket is walked from its start.
            QString symbol;
            while (f.doc->tables.symbols.GetNextInBucket(uint32_t(hash), symbol)) {
                // A symbol can stand in more than one row. Its quote is fetched once and written
                // to each of them.
                std::vector<int> rows;
                f.doc->tables.symbols.GetRows(uint32_t(hash), symbol, rows);
                sQuoteRec quote;
                store.GetQuote(symbol.toStdString(), quote);
                for (int index = 0; index < qb::kQuoteCatalogRows; ++index) {
                    // The catalog index becomes a column id by adding the first quote id. A
                    // negative position or a width of zero or less means there is no visible cell
                    // to write.
                    const int position = columns.GetPosition(index + qb::kFirstQuoteId);
                    if (position < 0 || columns.GetWidthAt(position) <= 0)
                        continue;
                    for (int row : rows) {
                        // Starts as neither falling (1) nor rising (3), so a cell whose state is
                        // not set gets the normal colours.
                        int cellState = 2;
                        // Formed inside the row loop because the precision is looked up per row
                        // and column.
                        const QString text = QuoteCellText(quote, index, settings.GetPrecision(row, position),
                                                           &cellState, false);
                        const int kind = cellState == kRising ? CSettings::kRising
                                         : cellState == kFalling ? CSettings::kFalling
                                                          : CSettings::kNormal;
                        const auto [bk, fg] = settings.GetColors(row, position, kind);
                        // Written and redrawn without comparing against what the cell already
                        // shows; that is the cost the cached refresh is set against.
                        grid.SetItemText(row, position, text);
                        grid.SetItemBkColour(row, position, FromColorRef(bk));
                        grid.SetItemFgColour(row, position, FromColorRef(fg));
                        grid.RedrawCell(row, position);
                    }
                }
            }
            // Takes the hash off the queue once its rows are written, so the next pass handles
            // what the next tick queues.
            f.doc->updateMap.RemoveKey(hash);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Every known column shown.
QString AllColumns()
{
    CColumnMap all;
    all.Initialise();
    QString names;
    // Ids without a name, or with a single space for one, are left out of the list.
    for (int id = 1; id <= qb::kLatestHeadlineId; ++id) {
        const QString name = all.GetName(id);
        if (!name.isEmpty() && name != QLatin1String(" "))
            names += name + QLatin1Char(';');
    }
    return names;
}

void Rebuild(benchmark::State& state)
{
    // No FillStore here: the rebuild is timed without loading quotes for this fixture.
    Fixture f(AllColumns());
    for (auto _ : state)
        f.view->RebuildGrid();
    state.SetItemsProcessed(state.iterations());
    state.counters["columns"] = f.view->Grid().GetColumnCount();
}

// The grid's counts and the texts a rebuild writes, nothing else.
void BareFill(benchmark::State& state)
{
    Fixture f(AllColumns());
    CQuoteboardGrid& grid = f.view->Grid();
    const CColumnMap& columns = f.doc->tables.columns;
    // The columns do not change during the run, so the last shown position is found once, outside
    // the timed loop.
    const int last = columns.GetLastShownPosition();
    for (auto _ : state) {
        grid.SetRedraw(false);
        grid.SetColumnCount(columns.GetCount());
        // 2,003 rows: row 0 for the column names, 2,000 for the symbols and two more after them.
        // Column 0 takes the row numbers, so the names start at column 1.
        grid.SetRowCount(kSymbols + 3);
        for (int c = 1; c <= last; ++c)
            grid.SetItemText(0, c, columns.GetNameAt(c));
        for (int r = 1; r < kSymbols + 3; ++r) {
            grid.SetItemText(r, 0, QString::number(r));
            grid.SetItemText(r, 1, f.doc->tables.symbols.GetSymbolAt(r));
        }
        grid.SetRedraw(true);
    }
    state.SetItemsProcessed(state.iterations());
}

// RatioReporter finds these by the start of their names, and the filters in main match them too.
// Renaming a function means changing both strings there.
BENCHMARK(RefreshEveryCell)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RefreshCached)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The watch list's refresh through its cell cache, against writing every cell; its rebuild.",
        .plainWhenFiltered = true};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        // Each reporter holds a single pair, baseline first, so the refresh and the rebuild get
        // one each and run under separate filters.
        RatioReporter refresh("RefreshEveryCell", "RefreshCached");
        benchmark::RunSpecifiedBenchmarks(&refresh, "Refresh");
        RatioReporter rebuild("BareFill", "Rebuild");
        benchmark::RunSpecifiedBenchmarks(&rebuild, "Rebuild|BareFill");
        if (refresh.HasRatio())
            std::printf("refresh of 2,000 dirty symbols, 20 columns, a tenth changed: %.1f ms per tick (goal <= 25), "
                        "every cell written %.1f ms; ratio %.2fx (goal >= 2x)\n",
                        1000.0 / refresh.subject, 1000.0 / refresh.baseline, refresh.Ratio());
        // Stays silent unless both benchmarks of the pair ran without an error, which also keeps a
        // zero rate out of the divisions.
        if (rebuild.HasRatio())
            std::printf("rebuild of 2,000 rows with every known column: %.1f ms (goal <= 50), bare fill %.1f ms\n",
                        1000.0 / rebuild.subject, 1000.0 / rebuild.baseline);
        return 0;
    });
}
