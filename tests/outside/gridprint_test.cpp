// The grid print dialog, printing, Latticor's virtual grid and the gallery
// program.
#include "outside/gridtestparts.h"
#include "outside/grid/gridctrl.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "outside/grid/gridprintdialog.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace halv;
using namespace gridtest;

// Follows printing from the dialog to finished PDFs. A scripted print dialog hands its scaling
// choice to a grid, then a real grid is printed at several scales and the page counts read back
// from the files are compared. The virtual grid gets its cells from a notification handler, later
// from a callback, and the test records which rows were asked for while reading, painting, sizing
// and printing. Last, the gallery program runs as a separate process and is judged by its exit
// codes and the images and PDFs it leaves.
TEST(CGridPrintDialog, ScriptedWithAPdfAndAScale)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    CGridCtrl grid;
    fill(grid, 30, 5);
    // Choice 0 leaves the fixed scale off with a factor of 1.0; the others switch it on. Choice 2,
    // for example, must give a fixed scale of 0.75.
    const struct {
        int choice;
        bool fixed;
        double scale;
    } cases[] = {{0, false, 1.0}, {1, true, 1.0}, {2, true, 0.75}, {3, true, 0.5}};
    for (const auto& c : cases) {
        // The answer has to be queued before DoModal runs. A new script each round also starts the
        // dialog count afresh, so one Print entry is expected every time.
        DialogScript script;
        script.answerPrint(pdf, c.choice);
        QPrinter printer;
        CGridPrintDialog dialog;
        EXPECT_EQ(dialog.m_nScaling, 0);
        ASSERT_EQ(dialog.DoModal(printer), IDOK);
        EXPECT_EQ(dialog.m_nScaling, c.choice);
        // The grid is the same in all rounds, so each choice must overwrite the scale left by the
        // one before.
        dialog.ApplyScaling(grid);
        EXPECT_EQ(grid.GetPrintFixedScale(), c.fixed);
        EXPECT_DOUBLE_EQ(grid.GetPrintScaleFactor(), c.scale);
        EXPECT_EQ(printer.outputFileName(), pdf);
        ASSERT_EQ(script.count(DialogKind::Print), 1);
        EXPECT_EQ(script.last()->path, pdf);
        EXPECT_EQ(script.last()->choice, c.choice);
        EXPECT_EQ(script.last()->flags & PD_HIDEPRINTTOFILE, PD_HIDEPRINTTOFILE);
    }
    // Opened as it was (Fit to page) when the script keeps the choice;
    // cancelled, and unscripted offscreen, it answers Cancel.
    DialogScript script;
    // Two answers serve three DoModal calls: the first accepts, the second cancels, and the third
    // finds the script used up. All three still count as shown dialogs.
    script.answerPrint(pdf).cancelPrint();
    QPrinter printer;
    CGridPrintDialog dialog;
    ASSERT_EQ(dialog.DoModal(printer), IDOK);
    EXPECT_EQ(dialog.m_nScaling, 0);
    EXPECT_EQ(dialog.DoModal(printer), IDCANCEL);
    EXPECT_EQ(dialog.DoModal(printer), IDCANCEL);
    EXPECT_EQ(script.count(DialogKind::Print), 3);
}

TEST(CGridCtrl, PrintsFewerPagesAsTheScaleShrinksAndFitsTheWidth)
{
    QTemporaryDir dir;
    CGridCtrl grid;
    fill(grid, 301, 13);
    for (int c = 1; c < 13; ++c)
        grid.SetColumnWidth(c, 120);
    // Each call prints over the same p.pdf and counts its pages before returning, so the results
    // don't mix.
    auto pages = [&](bool fixed, double scale) {
        grid.SetPrintFixedScale(fixed);
        grid.SetPrintScaleFactor(scale);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        EXPECT_TRUE(grid.Print(&printer));
        return pdfPages(printer.outputFileName());
    };
    // The order matters: the last call leaves the grid in Fit to page, and the OnBeginPrinting
    // check further down depends on that setting.
    const int p100 = pages(true, 1.0), p75 = pages(true, 0.75), p50 = pages(true, 0.5), fit = pages(false, 1.0);
    EXPECT_GT(p100, p75);
    EXPECT_GT(p75, p50);
    EXPECT_GE(p50, 1);
    EXPECT_LT(fit, p100);

    // Fit to page: the grid's whole width is the page body's width.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(dir.filePath(QStringLiteral("q.pdf")));
    QPainter painter(&printer);
    CGridCtrl::PrintInfo info;
    // Called directly to get the planned page range without printing the pages. It must agree with
    // the pages counted in the PDF, and OnEndPrinting closes what it began.
    grid.OnBeginPrinting(painter, info);
    EXPECT_EQ(info.toPage, fit);
    grid.OnEndPrinting(painter, info);
    // Colours print only when asked.
    grid.SetItemBkColour(5, 5, Qt::red);
    grid.SetPrintColours(false);
    EXPECT_EQ(grid.CellBackColour(*grid.GetCell(5, 5), 5, 5, true), QColor(Qt::white));
    grid.SetPrintColours(true);
    EXPECT_EQ(grid.CellBackColour(*grid.GetCell(5, 5), 5, 5, true), QColor(Qt::red));
}

TEST(CHalvGridCtrl, VirtualCellsComeFromTheOwnerForDrawingSizingAndPrinting)
{
    CHalvGridCtrl grid;
    grid.SetDlgCtrlID(1002);
    grid.SetVirtualMode(true);
    // One heading row and 100,000 others, so the last valid row index is 100,000.
    grid.SetRowCount(100'001);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    std::set<int> askedRows;
    int hints = 0;
    int hintFirst = -1;
    // The record arrives by reference, and what is written into rec.item is what the grid uses.
    // Cache hints carry no cell to fill, so they are counted and left before the check for
    // GVN_GETDISPINFO.
    QObject::connect(&grid, &CGridCtrl::notify, [&](GridNotifyRecord& rec) {
        if (rec.code == GVN_ODCACHEHINT) {
            ++hints;
            hintFirst = rec.row;
            return;
        }
        ASSERT_EQ(rec.code, GVN_GETDISPINFO);
        EXPECT_EQ(rec.senderId, 1002);
        askedRows.insert(rec.item.row);
        rec.item.text = rec.item.row == 0 ? QStringLiteral("Head %1").arg(rec.item.col)
                                          : QStringLiteral("r%1c%2").arg(rec.item.row).arg(rec.item.col);
        if (rec.item.row == 0)
            rec.item.font.setWeight(QFont::Bold);
        if (rec.item.row == 7 && rec.item.col == 2)
            rec.item.text = QStringLiteral("a rather long text that widens its column");
        rec.item.fgColour = Qt::red;
        rec.item.format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        rec.item.margin = 2;
    });
    EXPECT_EQ(grid.GetItemText(5, 1), QStringLiteral("r5c1"));
    EXPECT_EQ(grid.GetItemFgColour(5, 1), QColor(Qt::red));
    EXPECT_EQ(grid.GetItemFormat(5, 1), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    EXPECT_TRUE(grid.GetItemFont(0, 1).bold());
    // Emptied so the next lookups prove that a row one past the end, or a negative one, is
    // answered without asking the owner.
    askedRows.clear();
    EXPECT_TRUE(grid.GetItemText(100'001, 0).isEmpty());
    EXPECT_TRUE(grid.GetItemText(-1, 0).isEmpty());
    EXPECT_TRUE(askedRows.empty());
    EXPECT_FALSE(grid.SetItemText(1, 1, QStringLiteral("stored?")));
    EXPECT_FALSE(grid.EditCell(1, 1));

    Shown shown(grid);
    grid.SetScrollPos(SB_VERT, grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Repainting at once makes the recorded hint belong to the scrolled position. hintFirst keeps
    // the latest hint, which must start at the first row now visible.
    grid.viewport()->repaint();
    EXPECT_GE(hints, 1);
    EXPECT_EQ(hintFirst, grid.VisibleRows().first);
    EXPECT_TRUE(grid.IsCellVisible(100'000, 1));
    EXPECT_TRUE(askedRows.count(100'000));

    // Auto-size asks too.
    grid.SetRowCount(11);
    // Row 7, with the long text, is still among the 11 rows left. The width is compared with only
    // the beginning of that text, so the check needs no exact padding.
    grid.AutoSizeColumn(2);
    EXPECT_GT(grid.GetColumnWidth(2), QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("a rather long text")));

    // Printing asks for every row it prints.
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFileName(dir.filePath(QStringLiteral("v.pdf")));
    // Sizing may have asked for these rows already; clearing the set leaves only what printing
    // requests.
    askedRows.clear();
    ASSERT_TRUE(grid.Print(&printer));
    for (int r = 0; r <= 10; ++r)
        EXPECT_TRUE(askedRows.count(r)) << r;

    // A callback with its value wins over the notification.
    qintptr seen = 0;
    // The notification handler stays connected and would answer "r3c0" for the cell read below, so
    // "cb" shows which source was used.
    grid.SetCallbackFunc([&](GridNotifyRecord& rec, qintptr value) {
        seen = value;
        rec.item.text = QStringLiteral("cb");
        return true;
    }, 77);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("cb"));
    EXPECT_EQ(seen, 77);
}

TEST(GridGallery, WritesEveryScreenshotAndPdf)
{
    QProcess help;
    help.start(halvtest::binPath(QStringLiteral("grid_gallery")), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("Usage: grid_gallery"));
    QProcess bad;
    bad.start(halvtest::binPath(QStringLiteral("grid_gallery")), {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);

    const QString dir = halvtest::outputDir();
    QProcess gallery;
    gallery.start(halvtest::binPath(QStringLiteral("grid_gallery")), {dir});
    ASSERT_TRUE(gallery.waitForFinished(60000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();
    for (const char* png : {"grid-frozen.png", "grid-cells.png", "grid-hidden.png", "grid-span.png", "grid-edit.png",
                            "grid-virtual.png"}) {
        const QImage image(dir + QLatin1Char('/') + QString::fromLatin1(png));
        EXPECT_FALSE(image.isNull()) << png;
        EXPECT_GT(image.width(), 300) << png;
    }
    const int fit = pdfPages(dir + QStringLiteral("/grid-print-fit.pdf"));
    const int p100 = pdfPages(dir + QStringLiteral("/grid-print-100.pdf"));
    const int p75 = pdfPages(dir + QStringLiteral("/grid-print-75.pdf"));
    const int p50 = pdfPages(dir + QStringLiteral("/grid-print-50.pdf"));
    EXPECT_GT(p100, p75);
    EXPECT_GT(p75, p50);
    // pdfPages returns -1 for a file it can't open, which would pass the less-than check below;
    // this lower bound rules that out.
    EXPECT_GT(fit, 0);
    EXPECT_LT(fit, p100);
    EXPECT_EQ(pdfPages(dir + QStringLiteral("/grid-print-pages.pdf")), 5);
}
