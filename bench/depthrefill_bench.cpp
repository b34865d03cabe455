// Refill of the bid and ask views of a 200-maker book after one quote
// changed: through the views' cell cache, against a baseline that formats
// and writes every cell of both lists, each signalled, as a list without a
// cache must.

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/depth/window/askview.h"
#include "controls/depth/window/bidview.h"
#include "controls/depth/engine/depthtimes.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/quicklistmodel.h"
#include "datalayer/formatshortdate.h"
#include "datalayer/l2symbolrec.h"
#include "platform/leadingnumber.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace halv;
using namespace halv::depth;

// Three benchmarks each build a Book, change one maker's bid size per iteration and refill both
// sides, so their rates can be set against each other. RewriteEveryCell and FormatAndCompare both
// format all the fields through RewriteSide and differ in what the model's Set does with the text;
// CellCache hands the record to the real views instead. Each counts one item per refill and
// reports the cells signalled per refill. The line main prints uses RewriteEveryCell and CellCache
// alone.
constexpr int kMakers = 200;
// RewriteSide fills columns 0 to 9, so this must stay one more than its highest column index.
constexpr int kColumns = 10;
constexpr int64_t kServerTime = 100'000'000'000;

// The book, and the one quote that changes between refills.
struct Book {
    CL2SymbolRec record{"IBM", false};
    MarketMakerNames names;
    // A copy of maker 17's entry, kept so that ChangeOneQuote can send the same maker again with
    // another bid size.
    CL2MMIDRec moving;
    int step = 0;

    Book()
    {
        // Prices repeat every 30 makers: bids run from 120.00 down to 119.71, asks from 120.05 up
        // to 120.34, so the two sides do not cross. Maker 17 starts with a bid of 119.83 for 900
        // and an ask size of 400.
        for (int i = 0; i < kMakers; ++i) {
            CL2MMIDRec e;
            e.SetMMID(halv::CFormat("M%03d", i));
            e.bid = 120.00 - 0.01 * (i % 30);
            e.ask = 120.05 + 0.01 * (i % 30);
            e.bidSize = 100 * (1 + i % 9);
            e.askSize = 100 * (1 + i % 7);
            // The last maker gets 93,199,000,000, still below kServerTime, so each quote is older
            // than the time it is compared with.
            e.bidTime = e.askTime = 93'000'000'000 + i * 1'000'000LL;
            e.date = 45296;
            e.SetCondition('O');
            e.SetName("MARKET MAKER");
            record.UpdateEntry(e, names);
            if (i == 17)
                moving = e;
        }
    }
    void ChangeOneQuote()
    {
        // The first call gives 700, the second 800, and so on. The start value is 900, so each
        // call is a real change, and on the bid side only.
        moving.bidSize = (++step % 2) ? 700 : 800;
        record.UpdateEntry(moving, names);
    }
};

// A list without a cache: every cell written and signalled on each refill.
class PlainModel : public QAbstractTableModel {
public:
    // Cells lie row after row in one vector: row 2, column 3 is element 23. The product is taken
    // in size_t.
    explicit PlainModel(int rows) : m_rows(rows), m_cells(size_t(rows) * kColumns) {}
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    int columnCount(const QModelIndex& = {}) const override { return kColumns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_cells[size_t(i.row()) * kColumns + size_t(i.column())]) : QVariant();
    }
    void Set(int row, int column, QString text)
    {
        // The text is stored and signalled without a look at the old one, so an equal text costs
        // as much as a new one. The row must be below the count given to the constructor.
        m_cells[size_t(row) * kColumns + size_t(column)] = std::move(text);
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
        ++signalled;
    }
    // Counts from construction and is not reset, which suits RewriteEveryCell, as it fills nothing
    // before its timed loop.
    long long signalled = 0;

private:
    int m_rows;
    std::vector<QString> m_cells;
};

// Works with any model that has Set(row, column, text), which lets PlainModel and Compared share
// the same formatting work.
template <class Model>
void RewriteSide(Model& model, const CL2SymbolRec& record, int list, bool bid)
{
    const int n = record.CountQuoted(bid);
    for (int row = 0; row < n; ++row) {
        // The row is a position in the sorted list, not a maker's number. The entry is used at
        // once, so the list must hold at least as many entries as CountQuoted gives for that side.
        const CL2MMIDRec* e = record.GetEntry(list, row);
        const int64_t time = bid ? e->bidTime : e->askTime;
        std::string date;
        FormatShortDate(e->date, date);
        model.Set(row, 0, QString::fromLatin1(e->mmid));
        model.Set(row, 1, QString::number(bid ? e->bid : e->ask, 'f', 4));
        model.Set(row, 2, QString::number(bid ? e->bidSize : e->askSize));
        model.Set(row, 3, QString::number(bid ? e->bidChange : e->askChange, 'f', 4));
        // The length of 1 makes this read a single character, whatever follows it.
        model.Set(row, 4, QString::fromLatin1(e->condition, 1));
        model.Set(row, 5, FormatElapsedTime(kServerTime, time));
        model.Set(row, 6, FormatQuoteTime(time));
        model.Set(row, 7, QString::fromStdString(date));
        model.Set(row, 8, QString::fromLatin1(e->name));
        model.Set(row, 9, QString::fromLatin1(e->marketCentreName));
    }
}

void RewriteEveryCell(benchmark::State& state)
{
    Book book;
    PlainModel bidModel(kMakers), askModel(kMakers);
    // The lists are attached so that dataChanged has a receiver. They are declared after the
    // models and so are destroyed before them.
    QTableView bidList, askList;
    bidList.setModel(&bidModel);
    askList.setModel(&askModel);
    for (auto _ : state) {
        book.ChangeOneQuote();
        RewriteSide(bidModel, book.record, kL2BidBySizeDown, true);
        RewriteSide(askModel, book.record, kL2AskBySizeDown, false);
    }
    // One iteration is one refill of both sides, so items per second are the refills per second
    // that main prints.
    state.SetItemsProcessed(state.iterations());
    state.counters["cells_signalled"] =
        benchmark::Counter(double(bidModel.signalled + askModel.signalled) / double(state.iterations()));
}

void CellCache(benchmark::State& state)
{
    Book book;
    CL2Settings settings;
    CBidView bid(&settings, nullptr, nullptr);
    CAskView ask(&settings, nullptr, nullptr);
    bid.Create();
    ask.Create();
    // This first fill is untimed, and the counts it leaves are reset below, so the loop measures
    // refills of views that already show the book.
    bid.FillRowsFrom(&book.record, kServerTime, true);
    ask.FillRowsFrom(&book.record, kServerTime, true);
    bid.List()->Model()->ResetSignalledCells();
    ask.List()->Model()->ResetSignalledCells();
    for (auto _ : state) {
        book.ChangeOneQuote();
        bid.FillRowsFrom(&book.record, kServerTime, true);
        ask.FillRowsFrom(&book.record, kServerTime, true);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cells_signalled"] = benchmark::Counter(
        double(bid.List()->Model()->SignalledCells() + ask.List()->Model()->SignalledCells()) /
        double(state.iterations()));
}

// The competent baseline: every cell formatted anew and compared with the
// cached text, as a cache of texts alone does.
void FormatAndCompare(benchmark::State& state)
{
    Book book;
    // Gives the list model the Set that RewriteSide calls; the comparison with the cached text is
    // left to SetCellText.
    struct Compared {
        CQuickListModel model;
        void Set(int row, int column, const QString& text) { model.SetCellText(row, column, text); }
    } bid, ask;
    QTableView bidList, askList;
    for (Compared* c : {&bid, &ask}) {
        c->model.SetColumns(QStringList(kColumns, QStringLiteral("C")), {});
        c->model.SetItemCount(kMakers);
    }
    bidList.setModel(&bid.model);
    askList.setModel(&ask.model);
    // Fills the cached texts before timing, so that in the loop the formatting is repeated in full
    // while the texts mostly match.
    RewriteSide(bid, book.record, kL2BidBySizeDown, true);
    RewriteSide(ask, book.record, kL2AskBySizeDown, false);
    bid.model.ResetSignalledCells();
    ask.model.ResetSignalledCells();
    for (auto _ : state) {
        book.ChangeOneQuote();
        RewriteSide(bid, book.record, kL2BidBySizeDown, true);
        RewriteSide(ask, book.record, kL2AskBySizeDown, false);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cells_signalled"] = benchmark::Counter(
        double(bid.model.SignalledCells() + ask.model.SignalledCells()) / double(state.iterations()));
}

BENCHMARK(RewriteEveryCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormatAndCompare)->Unit(benchmark::kMicrosecond);
BENCHMARK(CellCache)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "Refills of a 200-maker book's two views through their cell cache, against rewriting every "
                 "cell."};
    return halvbench::RunRatio<QApplication>(
        argc, argv, setup, {"RewriteEveryCell", "CellCache", nullptr}, [](const RatioReporter& reporter) {
            // Without both rates there is nothing to divide. The rate is turned into time per
            // refill: 50,000 refills a second print as 20.0 us each.
            if (reporter.HasRatio())
                std::printf("refills/s of both book views (200 makers): cell cache %.3g (%.1f us each), rewrite "
                            "every cell %.3g, ratio %.1fx\n",
                            reporter.subject, 1e6 / reporter.subject, reporter.baseline, reporter.Ratio());
        });
}
