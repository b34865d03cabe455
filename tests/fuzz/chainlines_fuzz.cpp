// Fuzz target of the chain window's untrusted lines: the first line is a
// lookup reply, cut into rows; every other line arrives on the level-1 link
// and is routed to the underlying's grid and the option rows. Checks that
// every row the maps name lies inside its grid and that the tick trend keeps
// its ten marks.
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
        } else {
            w.Level1Socket().RouteLine(at, length);
        }
        CheckRows(w.CallsRows(), *w.CallsGrid());
        CheckRows(w.PutsRows(), *w.PutsGrid());
        Check(w.TickTrend().size() <= kTickTrendLength);
    }
    return 0;
}
