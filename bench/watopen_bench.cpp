// The 100,000-row list opened in the watch list window against nyrolink, as
// a user opens it: the file holds 100,000 symbols the feed does not know, the
// list keeps the first 65,535 rows, and each becomes its invalid-symbol row
// once the feed says so. Timed from the program's start until the window has
// painted and is idle: painted at least once, every row marked and nothing
// queued for the view. Also the time to the first paint and the
// process's peak resident size during the open. Seven runs; the medians.
// Goal: painted and idle within 3 s. Run it under dbus-run-session.

#include "bench/checkedoutput.h"
#include "bench/processmemory.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/windowbus.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardapp.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

using namespace halv;

namespace {

constexpr int kRows = 100000;
constexpr double kGoalMs = 3000;
constexpr int kRuns = 7;

QString WriteList(const QString& folder)
{
    const QString path = folder + QStringLiteral("/big.wat");
    QByteArray symbols;
    for (int r = 1; r <= kRows; ++r)
        symbols += "ZQ" + QByteArray::number(r) + ':' + QByteArray::number(r) + ",;";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("Window=30;30;900;420;FALSE;FALSE\r\nTrailingRows=1\r\nLockedColumns=1\r\nShowRowNumbers=TRUE\r\n"
            "ShowStatusBar=TRUE\r\nShowToolBar=TRUE\r\nShowGridLines=TRUE\r\n"
            "Columns=RowNumbers:300;Symbol:700;Name:2300;Last:800;Change:800;Volume:1100;Bid:800;Ask:800;\r\n");
    f.write("Symbols=" + symbols + "\r\nAnnotations=\r\nFormulas=\r\nAlerts=\r\nNotes=\r\nFormatting=\r\n");
    return path;
}

// Paints of one widget, with the time of the last.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (m_first < 0)
                m_first = double(m_clock.nsecsElapsed()) / 1e6;
            ++m_paints;
        }
        return false;
    }
    double m_first = -1;
    int m_paints = 0;

private:
    const QElapsedTimer& m_clock;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// Not a Google Benchmark program (whole opens against a feed process, the medians): its own main.
static int Run(int argc, char** argv)
{
    int runs = kRuns;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::printf("usage: bench_watopen [--runs N]\nOpens a 100,000-row watch list against nyrolink N times "
                        "(%d by default), offscreen, and prints the medians.\n",
                        kRuns);
            return 0;
        }
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, QByteArray(argv[++i]).toInt());
            continue;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("bench_watopen 1\n");
            return 0;
        }
        std::fprintf(stderr, "bench_watopen: unknown option %s\n", argv[i]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString root = halvtest::tempRoot();
    qputenv("HALV_REGISTRY", (root + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (root + QStringLiteral("/Documents")).toLocal8Bit());
    QApplication app(argc, argv);
    if (!halvtest::requireSessionBus(argv[0]))
        return 1;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"});
    if (!feed.start()) {
        std::printf("the feed did not start: %s\n", qPrintable(feed.why()));
        return 1;
    }
    WindowBus::instance().claimInstance(Corewell::MainProgramName());
    // Nothing is saved between runs: the next one opens the same file.
    DialogScript script;
    const QString path = WriteList(root);
    const int expected = qb::kMaxRow;

    std::vector<double> firstPaint, idle, peak;
    for (int run = 0; run < runs; ++run) {
        std::ofstream("/proc/self/clear_refs") << "5"; // a new peak from here
        QElapsedTimer clock;
        clock.start();
        PaintWatch watch(clock);
        CQuoteboardApp qb({path});
        if (!qb.InitInstance() || !qb.Frame()) {
            std::printf("the list did not open\n");
            return 1;
        }
        CQuoteboardDoc& d = *qb.Document();
        CQuoteboardView& view = qb.Frame()->View();
        view.Grid().viewport()->installEventFilter(&watch);
        double idleMs = -1;
        while (clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const bool marked = int(d.tables.invalidSymbols.Symbols().size()) >= expected && !view.IsDirty() &&
                                d.updateMap.IsEmpty();
            // Painted once at least, and nothing left to do.
            if (marked && watch.m_paints > 0) {
                idleMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
        const double peakMb = statusMb("VmHWM");
        std::printf("run %d: first paint %.0f ms, painted and idle %.0f ms, %d of %d rows marked, peak RSS %.0f MB\n",
                    run + 1, watch.m_first, idleMs, int(d.tables.invalidSymbols.Symbols().size()), expected,
                    peakMb);
        std::fflush(stdout);
        view.Grid().viewport()->removeEventFilter(&watch);
        script.answerMessageBox(IDNO);
        qb.Frame()->close();
        qb.ExitInstance();
        if (idleMs < 0)
            return 1;
        firstPaint.push_back(watch.m_first);
        idle.push_back(idleMs);
        peak.push_back(peakMb);
    }
    std::printf("100,000-row list against the feed, median of %d: first paint %.0f ms, painted and idle %.0f ms "
                "(goal <= %.0f ms), peak RSS %.0f MB\n",
                runs, Median(firstPaint), Median(idle), kGoalMs, Median(peak));
    WindowBus::instance().releaseInstance(Corewell::MainProgramName());
    return 0;
}

// Figures that could not be written end the run with status 1.
int main(int argc, char** argv)
{
    const int status = Run(argc, argv);
    return halvbench::CheckedOutput::End("bench_watopen", status);
}
