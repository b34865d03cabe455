// The chart window printed to PDF against nyrolink: the panes scaled to the
// page below a title.

#include "chart/chartstudywindowfixture.h"

#include "platform/dialogs.h"
#include "support/testenv.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

// ------------------------------------------------------------ printing

namespace {

// The page rendered white, and the box of its ink below the title line.
QRect InkBelowTitle(const QString& pdf, const QString& png, QSizeF* points)
{
    QPdfDocument document;
    if (document.load(pdf) != QPdfDocument::Error::None || document.pageCount() != 1)
        return {};
    *points = document.pagePointSize(0);
    const QImage ink = document.render(0, (*points * 2).toSize());
    QImage image(ink.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, ink);
    image.save(png);
    // The title is the first ink line; the chart starts after a blank gap.
    int y = 0;
    const auto blankRow = [&](int row) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != qRgb(255, 255, 255))
                return false;
        return true;
    };
    while (y < image.height() && blankRow(y))
        ++y;
    while (y < image.height() && !blankRow(y))
        ++y;
    while (y < image.height() && blankRow(y))
        ++y;
    QRect box;
    for (int row = y; row < image.height(); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != qRgb(255, 255, 255))
                box |= QRect(x, row, 1, 1);
    return box;
}

} // namespace

TEST_F(ChartStudyWindow, PrintingScalesThePanesToThePageWithATitle)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QString out = halvtest::outputDir() + QLatin1Char('/');

    // Cancelled: nothing printed, Draw Chart as it was.
    DialogScript script;
    script.cancelPrint();
    const bool drawChart = chart->Command(chart::ID_DRAW_CHART)->isEnabled();
    chart->OnCommand(chart::ID_PRINT);
    EXPECT_EQ(script.count(DialogKind::Print), 1);
    EXPECT_EQ(chart->Command(chart::ID_DRAW_CHART)->isEnabled(), drawChart);

    // Landscape: three wide panes fill the width, centred down the page.
    QFile::remove(out + "chart-print-landscape.pdf");
    QPrinter landscape(QPrinter::HighResolution);
    landscape.setOutputFormat(QPrinter::PdfFormat);
    landscape.setOutputFileName(out + "chart-print-landscape.pdf");
    landscape.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(chart->PrintChart(landscape));
    QSizeF points;
    QRect box = InkBelowTitle(out + "chart-print-landscape.pdf", out + "chart-print-landscape.png", &points);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(points.width(), points.height());
    const double width = points.width() * 2;
    EXPECT_GT(box.width(), width * 0.85) << "by the width";
    EXPECT_LT(box.height(), points.height() * 2 * 0.9);

    // Through the command on a portrait page: a tall chart fits its height.
    hosts.back()->resize(500, 1100);
    chart->parentWidget()->setGeometry(hosts.back()->rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->PaneArea()->height() > 900; }, kLimitMs));
    QFile::remove(out + "chart-print-portrait.pdf");
    script.answerPrint(out + "chart-print-portrait.pdf");
    chart->OnCommand(chart::ID_PRINT);
    EXPECT_EQ(chart->StatusText(0), "Ready");
    box = InkBelowTitle(out + "chart-print-portrait.pdf", out + "chart-print-portrait.png", &points);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(points.width(), points.height());
    EXPECT_GT(box.height(), points.height() * 2 * 0.75) << "by the height";
    EXPECT_LT(box.width(), points.width() * 2 * 0.8);
    EXPECT_NEAR(box.center().x(), points.width(), points.width() * 0.1) << "centred across";
    QFile whole(out + "chart-print-portrait.pdf");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_TRUE(whole.readAll().endsWith("%%EOF\n"));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);

    // A file that cannot be made, or a read-only one that must stay: the
    // window says so, naming it, and leaves the old file as it was.
    const QString missing = out + "no-such-folder/chart.pdf";
    const QString locked = out + "chart-print-locked.pdf";
    QFile::remove(locked);
    QFile old(locked);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("%PDF-1.4 old\n%%EOF\n") > 0);
    old.close();
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const QString& path : {missing, locked}) {
        SCOPED_TRACE(path.toStdString());
        DialogScript refused;
        refused.answerPrint(path);
        chart->OnCommand(chart::ID_PRINT);
        ASSERT_EQ(refused.count(DialogKind::MessageBox), 1);
        const QString message = refused.shown(DialogKind::MessageBox)[0].text;
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(chart->StatusText(0), "Ready");
    }
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("%PDF-1.4 old\n%%EOF\n"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
