// Fuzz target of the chain window's untrusted lines: the first line is a
// lookup reply, cut into rows; every other line arrives on the level-1 link
// and is routed to the underlying's grid and the option rows. Checks that
// the rows the maps name lie inside their grid (the line's symbol after each
// line, every entry after the reply and at the end) and that the tick trend
// keeps its ten marks.
#include "fuzzcheck.h"

#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <string_view>

using namespace halv::optionchains;

namespace {

COptChainsMainDlg& window()
{
    static QTemporaryDir scratch;
    static int argc = 1;
    static char name[] = "fuzz_chainlines";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: the process ends with them, as a
    // fuzzer's does.
    static QApplication* app = [] {
        qputenv("HALV_REGISTRY", (scratch.path() + QStringLiteral("/registry.db")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(app);
    static COptChainsMainDlg* chain = [] {
        auto* w = new COptChainsMainDlg;
        // No feed here: sends fail at once rather than wait for a connect.
        w->Level1Socket().Close();
        return w;
    }();
    return *chain;
}

void CheckRows(const COptChainsMainDlg::RowMap& rows, halv::CGridCtrl& grid)
{
    for (const QString& row : rows)
        Check(row.toInt() >= 1 && row.toInt() < grid.GetRowCount());
}

// After each level-1 line, the rows its symbol names: checking the whole
// maps there would make a replay's time grow with the chain, line by line.
void CheckSymbol(const COptChainsMainDlg& w, std::string_view line)
{
    const size_t first = line.find(',');
    if (first == std::string_view::npos)
        return;
    const size_t second = line.find(',', first + 1);
    const std::string_view symbol = line.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    const QString key = QString::fromLatin1(symbol.data(), qsizetype(symbol.size()));
    using Side = std::pair<const COptChainsMainDlg::RowMap*, halv::CGridCtrl*>;
    for (const Side& side : {Side{&w.CallsRows(), w.CallsGrid()}, Side{&w.PutsRows(), w.PutsGrid()}}) {
        const auto it = side.first->constFind(key);
        if (it != side.first->cend())
            Check(it->toInt() >= 1 && it->toInt() < side.second->GetRowCount());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    COptChainsMainDlg& w = window();
    QString symbol = QStringLiteral("IBM");
    w.SetSymbol(symbol);
    w.Level1Socket().m_underlying = symbol;
    w.Settings().displayZeroVolPuts = size % 2 == 0;
    w.Settings().displayDecimal = int(size % 3);
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const char* at = all.data() + start;
        const size_t length = end - start;
        start = end + 1;
        if (first) {
            first = false;
            w.OnLookupReply(QString::fromLatin1(at, qsizetype(length)));
            CheckRows(w.CallsRows(), *w.CallsGrid());
            CheckRows(w.PutsRows(), *w.PutsGrid());
        } else {
            w.Level1Socket().RouteLine(at, length);
            CheckSymbol(w, std::string_view(at, length));
        }
        Check(w.TickTrend().size() <= kTickTrendLength);
    }
    // Sorting renumbers whole maps: all of them once the input is in.
    w.ApplyRowHeights();
    CheckRows(w.CallsRows(), *w.CallsGrid());
    CheckRows(w.PutsRows(), *w.PutsGrid());
    return 0;
}
