// The depth window's trades pane on a symbol with 10,000 stored trades: its
// first fill, and 100 new trades into the full pane, against baselines that
// reload every row on each update (formatting every cell, as a list that
// keeps its texts must; and, competently, copying the trades and formatting
// only what is shown).

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/window/nbelistctrl.h"
#include "controls/depth/engine/tradelistfill.h"
#include "controls/depth/engine/tradelistmodel.h"
#include "datalayer/l1symbolrec.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace halv;
using namespace halv::depth;

constexpr int kTrades = 10000;
constexpr int kNewTrades = 100;
const QString kSymbol = QStringLiteral("IBM");

// A symbol record holding the store's full 10,000 trades.
struct Store {
    CL1SymbolRec record{"IBM", kTrades};
    // Counts the trades made so far and is never reset, so the price pattern runs on: the first
    // trade added after the constructor is step 10001.
    int step = 0;

    Store()
    {
        for (int i = 0; i < kTrades; ++i)
            AddOne();
    }
    void AddOne()
    {
        ++step;
        const double price = 120.0 + 0.01 * (step % 37) - 0.01 * (step % 11);
        // Price, size, bid and ask come from the step alone, so every benchmark sees the same
        // trades. Step 13 gives price 120.11, size 500, bid 120.10 and ask 120.12. The time text
        // is the same for all, so it can't tell two trades apart.
        record.AddTrade("09:30:00.000000", price, 100 * (1 + step % 9), price - 0.01 * (step % 3),
                        price + 0.01 * (step % 2));
    }
};

// The pane's list: the trades model under a list view.
struct Pane {
    // Members are destroyed in reverse order, so the settings outlive the model that was given
    // their address.
    CL2Settings settings;
    CNBEListCtrl list;
    CTradeListModel model;
    // Handed to each fill along with the model. FirstFill clears the two together, so that its
    // next fill starts from an empty pane.
    QString shown;
    Pane()
    {
        model.SetSettings(&settings);
        list.setModel(&model);
    }
    int Fill(const CL1SymbolRec& record) { return FillTradeList(model, shown, kSymbol, record, kTrades); }
};

// A list that keeps the texts of its rows and is reloaded whole.
class ReloadedModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return CTradeListModel::kColumnCount; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // Roles other than the display text get an empty value, which leaves the view to its
        // defaults. The index is not checked and must lie within the rows.
        return role == Qt::DisplayRole ? QVariant(m_rows[size_t(i.row())][size_t(i.column())]) : QVariant();
    }
    void Reload(const CL1SymbolRec& record)
    {
        // The rows may change only between the begin and end of the reset; attached views drop
        // their old indexes and ask for the row count again.
        beginResetModel();
        const int n = record.TradeCount();
        m_rows.resize(size_t(n));
        for (int r = 0; r < n; ++r) {
            const TradeRow row = MakeTradeRow(record, r);
            // Every cell is formatted here, shown or not: 10,000 rows times the column count on
            // each reload.
            for (int c = 0; c < CTradeListModel::kColumnCount; ++c)
                m_rows[size_t(r)][size_t(c)] = CTradeListModel::CellText(row, c);
        }
        endResetModel();
    }

private:
    std::vector<std::array<QString, CTradeListModel::kColumnCount>> m_rows;
};

// The competent reload: every row again, as trades, formatted when shown.
class LazyReloadedModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return CTradeListModel::kColumnCount; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // The text is made anew each time the view asks for it, so the cost follows the cells
        // asked for and not the rows held.
        return role == Qt::DisplayRole ? QVariant(CTradeListModel::CellText(m_rows[size_t(i.row())], i.column()))
                                       : QVariant();
    }
    void Reload(const CL1SymbolRec& record)
    {
        beginResetModel();
        const int n = record.TradeCount();
        m_rows.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            m_rows[size_t(r)] = MakeTradeRow(record, r);
        endResetModel();
    }

private:
    std::vector<TradeRow> m_rows;
};

void FirstFill(benchmark::State& state)
{
    Store store;
    Pane pane;
    for (auto _ : state) {
        // Emptying the pane is kept out of the time, so each pass measures a fill from nothing.
        state.PauseTiming();
        pane.model.Clear();
        pane.shown.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pane.Fill(store.record));
    }
    // One item is one whole fill, not one trade; main relies on this when it turns the rate into
    // milliseconds per fill.
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = pane.model.rowCount();
}

void AddNewTrades(Store& store, benchmark::State& state)
{
    // Making the trades is the same work for every method, so it is left untimed and only the
    // pane's update is measured.
    state.PauseTiming();
    for (int i = 0; i < kNewTrades; ++i)
        store.AddOne();
    state.ResumeTiming();
}

// Runs both reloading models through the same steps, so their times differ only by what the model
// does. The list is declared after the model and so is destroyed first.
template <class Model>
void ReloadOnEachUpdate(benchmark::State& state)
{
    Store store;
    Model model;
    CNBEListCtrl list;
    list.setModel(&model);
    // An untimed first load, so that the timed ones all replace a full list.
    model.Reload(store.record);
    for (auto _ : state) {
        AddNewTrades(store, state);
        model.Reload(store.record);
    }
    state.SetItemsProcessed(state.iterations());
}

void ReloadEveryRow(benchmark::State& state) { ReloadOnEachUpdate<ReloadedModel>(state); }
void LazyReloadEveryRow(benchmark::State& state) { ReloadOnEachUpdate<LazyReloadedModel>(state); }

void InsertNewRows(benchmark::State& state)
{
    Store store;
    Pane pane;
    // The pane is filled before the loop; otherwise the first timed pass would include the whole
    // first fill.
    pane.Fill(store.record);
    int added = 0;
    for (auto _ : state) {
        AddNewTrades(store, state);
        added = pane.Fill(store.record);
    }
    // An item is one update of 100 trades, as in ReloadOnEachUpdate, so the rates can be divided
    // by each other.
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = pane.model.rowCount();
    state.counters["added"] = added;
}

BENCHMARK(FirstFill)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadEveryRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(LazyReloadEveryRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(InsertNewRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "New trades into the depth window's trades pane, against reloading every row."};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        // The baseline's name comes first, then the subject's; both must match the registered
        // benchmark names.
        RatioReporter reporter("ReloadEveryRow", "InsertNewRows");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double firstFill = reporter.RateOf("FirstFill"), lazy = reporter.RateOf("LazyReloadEveryRow");
        // The rate is in fills per second, so 1e3 over it is milliseconds: 200 fills a second
        // print as 5 ms.
        if (firstFill > 0)
            std::printf("first fill of %d stored trades: %.2f ms\n", kTrades, 1e3 / firstFill);
        if (reporter.HasRatio())
            std::printf("%d new trades into a %d-row pane: insert %.1f us, reload every row %.1f us, ratio %.1fx\n",
                        kNewTrades, kTrades, 1e6 / reporter.subject, 1e6 / reporter.baseline, reporter.Ratio());
        // Dividing rates gives the inverse ratio of times: 20,000 inserts a second against 1,000
        // reloads is 50 us against 1,000 us, printed as 20.0x.
        if (reporter.subject > 0 && lazy > 0)
            std::printf("against reloading every row as trades, formatted when shown: %.1f us, ratio %.1fx\n",
                        1e6 / lazy, reporter.subject / lazy);
        return 0;
    });
}
