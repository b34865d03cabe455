// The printed depth report: the HTML built from plain records against golden
// text, the placeholders filled in one pass with escaped values, the tier
// colours, and the document printed to PDF and rendered back page by page.
#include "controls/depth/engine/depthreporthtml.h"
#include "controls/depth/window/l2reportprinter.h"
#include "depthbook.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <utility>
#include <vector>

using namespace halv;
using namespace halv::depth;
using depthtest::Quote;

namespace {

// 25 makers at 25 bid prices, a closed position, two asks.
std::unique_ptr<CL2SymbolRec> ReportBook()
{
    std::vector<Quote> quotes;
    static std::vector<std::string> ids;
    ids.clear();
    for (int i = 0; i < 25; ++i)
        ids.push_back(QStringLiteral("M%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString());
    for (int i = 0; i < 25; ++i)
        quotes.push_back({ids[size_t(i)].c_str(), 120.5 - 0.01 * i, 100 + i, 0, 0});
    quotes.push_back({"GONE", 121.0, 100, 0, 0, 'L'});
    quotes.push_back({"NITE", 120.0, 300, 120.6, 200, 0, "", "<i>Knight</i>"});
    quotes.push_back({"ARCA", 0, 0, 120.7, 100});
    return depthtest::MakeBook(quotes);
}

CL2Settings ReportSettings()
{
    CL2Settings s;
    // Fixed colours wherever the defaults follow the desktop.
    for (int i = 5; i < 20; ++i)
        s.m_background[size_t(i)] = Rgb(0, 0, 100 + i);
    s.m_background[kColorOpen] = Rgb(255, 255, 255);
    return s;
}

struct Level1 {
    sQuoteRec quote;
    sFundamentalRec fundamentals;
    std::vector<sTimeAndSalesRec> trades;
    Level1()
    {
        quote.symbol = {"IBM", kQuoteFlat};
        quote.last = {120.55, kQuoteUp};
        quote.bid = {120.5, kQuoteFlat};
        quote.ask = {120.6, kQuoteFlat};
        quote.tick = {"+-", kQuoteUp};
        fundamentals.name = {"Intl <Business> & !Last! Machines", kQuoteFlat};
        // Newest first: at the bid, then two at one price.
        trades = {depthtest::Trade("09:30:09", 120.55, 200, 120.55, 120.6),
                  depthtest::Trade("09:30:07", 120.5, 0, 120.45, 120.5),
                  depthtest::Trade("09:30:05", 120.5, 100, 120.45, 120.55)};
    }
    DepthReportData Data(const CL2SymbolRec* book) const
    {
        DepthReportData d;
        d.symbol = QStringLiteral("IBM");
        d.quote = &quote;
        d.fundamentals = &fundamentals;
        d.trades = &trades;
        d.book = book;
        d.serverTime = 93100000000;
        d.marketOpen = true;
        return d;
    }
};

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString TestOutput(const QString& name)
{
    const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

} // namespace

TEST(DepthReportHtml, GoldenTextInColourAndInBlack)
{
    const auto book = ReportBook();
    const Level1 level1;
    const CL2Settings settings = ReportSettings();
    const QString color = DepthReportHtml::Build(level1.Data(book.get()), settings, true);
    const QString black = DepthReportHtml::Build(level1.Data(book.get()), settings, false);
    depthtest::ExpectGolden(QStringLiteral("report_color.html"), color.toUtf8());
    depthtest::ExpectGolden(QStringLiteral("report_black.html"), black.toUtf8());

    // Without colour printing every book row is black.
    EXPECT_EQ(black.count(QStringLiteral("color=\"#000000\"")), (25 + 2 + 2) * 8);
    // The oldest trade's change: the replaced placeholder and the template's own.
    EXPECT_TRUE(color.contains(QStringLiteral("<TD nowrap style=\"white-space: nowrap\">&nbsp;&nbsp;</TD><TD nowrap style=\"white-space: nowrap\">120.4500</TD><TD nowrap style=\"white-space: nowrap\">120.5500</TD>")));
    // Traded at the bid.
    EXPECT_TRUE(color.contains(QStringLiteral("<TD nowrap style=\"white-space: nowrap\">+0.0500&nbsp;</TD><TD nowrap style=\"white-space: nowrap\">120.5500&lt;&lt;</TD>")));
    EXPECT_TRUE(color.contains(QStringLiteral("<TD nowrap style=\"white-space: nowrap\">120.5000</TD><TD nowrap style=\"white-space: nowrap\">0</TD>")));
}

TEST(DepthReportHtml, ValuesAreTextAndFilledInOnePass)
{
    const Level1 level1;
    const QString doc = DepthReportHtml::Build(level1.Data(nullptr), ReportSettings(), true);
    // The name's "!Last!" is no placeholder, its markup is text.
    EXPECT_TRUE(doc.contains(QStringLiteral("<B>IBM</B> - Intl &lt;Business&gt; &amp; !Last! Machines</DIV>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<B>Last</B><BR>120.5500</TD>")));
    // Columns without a strip column print empty, tick and message kinds too.
    for (const char* label : {"Bid Tick", "Regional Vol", "Exp Date", "Strike", "7day Yield", "12-Month EPS",
                              "Tick Trend"})
        EXPECT_TRUE(doc.contains(QStringLiteral("<B>%1</B><BR></TD>").arg(QLatin1String(label)))) << label;
    // No book and no trades: their tables are left out, the page breaks stay.
    EXPECT_FALSE(doc.contains(QStringLiteral("Level 2 Bid Table")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Time and Sales Table")));
    EXPECT_EQ(doc.count(QStringLiteral("pagebreak {page-break-before: always}")), 2);

    // An unknown symbol keeps the level-1 placeholders and escapes the symbol.
    DepthReportData unknown;
    unknown.symbol = QStringLiteral("A<B>&");
    const QString bare = DepthReportHtml::Build(unknown, ReportSettings(), true);
    EXPECT_TRUE(bare.contains(QStringLiteral("<B>A&lt;B&gt;&amp;</B> - !Name!")));
    EXPECT_TRUE(bare.contains(QStringLiteral("<BR>!Last!</TD>")));
    EXPECT_FALSE(bare.contains(QStringLiteral("Time and Sales Table")));

    struct Case {
        const char* text;
        const char* expected;
    };
    const QHash<QString, QString> values = {{QStringLiteral("A"), QStringLiteral("!B!")},
                                            {QStringLiteral("B"), QStringLiteral("b")}};
    for (const Case& c : {Case{"!A!", "!B!"}, Case{"x!A!!B!y", "x!B!by"}, Case{"!C!B!", "!Cb"},
                          Case{"1!2", "1!2"}, Case{"!!A!", "!!B!"}, Case{"", ""}})
        EXPECT_EQ(DepthReportHtml::Substitute(QString::fromLatin1(c.text), values), QString::fromLatin1(c.expected))
            << c.text;
}

TEST(DepthReportHtml, TierColoursByPriceLevel)
{
    const auto book = ReportBook();
    std::vector<const CL2MMIDRec*> bids;
    const int list = DepthReportHtml::BookList(CL2Settings(), true);
    EXPECT_EQ(list, kL2BidBySizeDown);
    for (int i = 0; i < book->CountQuoted(true); ++i)
        bids.push_back(book->GetEntry(list, i));
    ASSERT_EQ(bids.size(), 27u);
    const std::vector<int> open = DepthReportHtml::RowColorIndexes(bids, true, true, true);
    // 25 levels: the first 20 in the tier colours, the rest Open; the closed
    // position sorts last and prints in the Close colour.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(open[size_t(i)], kColorTier1 + i) << i;
    for (int i = 20; i < 26; ++i)
        EXPECT_EQ(open[size_t(i)], kColorOpen) << i;
    EXPECT_STREQ(bids[26]->mmid, "GONE");
    EXPECT_EQ(open[26], kColorClose);
    // A closed market greys every row only while GrayOut is on.
    const std::vector<int> closed = DepthReportHtml::RowColorIndexes(bids, true, true, false);
    EXPECT_EQ(std::count(closed.begin(), closed.end(), int(kColorClose)), 27);
    EXPECT_EQ(DepthReportHtml::RowColorIndexes(bids, true, false, false), open);

    EXPECT_EQ(DepthReportHtml::HtmlColor(Rgb(255, 255, 0)), QStringLiteral("ffff00"));
    EXPECT_EQ(DepthReportHtml::HtmlColor(Rgb(1, 2, 3)), QStringLiteral("010203"));
    EXPECT_EQ(DepthReportHtml::HtmlColor(Rgb(255, 255, 255)), QStringLiteral("000000"));

    CL2Settings byTime;
    byTime.TierSortType = true;
    byTime.TierSortOrder = true;
    EXPECT_EQ(DepthReportHtml::BookList(byTime, true), kL2BidByTimeUp);
    EXPECT_EQ(DepthReportHtml::BookList(byTime, false), kL2AskByTimeUp);
}

TEST(DepthReportPrint, PrintsToPdfOnThreePagesInTheTierColours)
{
    const auto book = ReportBook();
    const Level1 level1;
    const QString html = DepthReportHtml::Build(level1.Data(book.get()), ReportSettings(), true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    DialogScript script;
    script.answerPrint(pdf);
    QPrinter printer(QPrinter::HighResolution);
    PrintDialogOptions options;
    ASSERT_EQ(Dialogs::print(nullptr, printer, options), IDOK);
    ASSERT_TRUE(CL2ReportPrinter::PrintHtml(html, printer));

    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    // Level 1, the book, the trades: each section starts a page.
    ASSERT_EQ(document.pageCount(), 3);
    std::vector<QImage> pages;
    for (int p = 0; p < document.pageCount(); ++p) {
        const QSizeF points = document.pagePointSize(p);
        const QImage ink = document.render(p, (points * 2.5).toSize());
        // Paper is white; the renderer leaves it transparent.
        QImage image(ink.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).drawImage(0, 0, ink);
        EXPECT_TRUE(image.save(TestOutput(QStringLiteral("depth_report_page%1.png").arg(p + 1))));
        pages.push_back(image);
    }
    auto count = [](const QImage& image, QRgb color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qRed(image.pixel(x, y)) == qRed(color) && qGreen(image.pixel(x, y)) == qGreen(color) &&
                     qBlue(image.pixel(x, y)) == qBlue(color);
        return n;
    };
    // The book page carries the second tier's green and the close grey, the others don't.
    EXPECT_GT(count(pages[1], qRgb(0, 255, 0)), 20);
    EXPECT_GT(count(pages[1], qRgb(192, 192, 192)), 5);
    EXPECT_EQ(count(pages[0], qRgb(0, 255, 0)), 0);
    EXPECT_EQ(count(pages[2], qRgb(0, 255, 0)), 0);
    // Feed text prints as text; the trade marks as they are.
    EXPECT_TRUE(document.getAllText(0).text().contains(QStringLiteral("Intl <Business> & !Last! Machines")));
    const QString trades = document.getAllText(2).text();
    EXPECT_TRUE(trades.contains(QStringLiteral("120.5500<<"))) << trades.toStdString();
    EXPECT_FALSE(trades.contains(QStringLiteral("&nbsp")));
    // Text on every page.
    for (const QImage& page : pages)
        EXPECT_GT(count(page, qRgb(0, 0, 0)), 200);
}

TEST(DepthReportPrint, NothingForAnEmptySymbolOrACancelledDialogAndNoFileLeft)
{
    const CL2Settings settings;
    DialogScript script;
    CL2ReportPrinter printer(settings);
    EXPECT_TRUE(printer.Print(QString()));
    EXPECT_EQ(script.count(DialogKind::Print), 0);
    script.cancelPrint();
    const QStringList before = QDir::temp().entryList({QStringLiteral("RPT*")});
    EXPECT_TRUE(printer.Print(QStringLiteral("NOSUCH")));
    EXPECT_EQ(script.count(DialogKind::Print), 1);
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("RPT*")}), before);

    // A file that cannot be written says so, naming it.
    script.answerPrint(QStringLiteral("/nonexistent-folder/report.pdf"));
    EXPECT_FALSE(printer.Print(QStringLiteral("NOSUCH")));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("Cannot print to /nonexistent-folder/report.pdf.\n\n")))
        << script.last()->text.toStdString();
    EXPECT_EQ(script.last()->caption, QStringLiteral("Market Depth"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-folder")));
}

// The report printed into a file through the window's print: onto a full
// disk, over a read-only file, a pipe or a device, a message naming the file
// and the old one byte for byte (what is no file as it stood); into a roomy
// folder a whole document.
TEST(DepthReportPrint, IntoAFileWholeOrAMessageAndTheOldFileAsItWas)
{
    const CL2Settings settings;
    CL2ReportPrinter printer(settings);
    QByteArray old = "%PDF-1.4\n% the old report\n";
    old += QByteArray(8000, 'x') + "\n%%EOF\n";

    const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-depth-print"));
    const int status = halvtest::OnSmallDisk(mountPoint, "1m", [&] {
        const QString path = mountPoint + QStringLiteral("/depth.pdf");
        if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDisk(mountPoint))
            return 1;
        DialogScript script;
        script.answerPrint(path);
        QWidget window;
        if (printer.Print(QStringLiteral("NOSUCH"), &window))
            return 2;
        if (script.count(DialogKind::MessageBox) != 1 || script.last()->parent != &window
            || !script.last()->text.startsWith(QStringLiteral("Cannot print to %1.\n\nNo space left on device").arg(path)))
            return 3;
        return Bytes(path) == old ? 0 : 4;
    });
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(status, 0);

    const QString folder = halvtest::tempRoot() + QStringLiteral("/depth-print-targets");
    const QString locked = folder + QStringLiteral("/locked.pdf");
    std::vector<std::pair<QString, QString>> kept;
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".pdf")))
        if (kind == QLatin1String("pipe") || kind == QLatin1String("device"))
            kept.emplace_back(kind, path);
    QFile::remove(locked);
    ASSERT_TRUE(halvtest::WriteWholeFile(locked, old));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    kept.emplace_back(QStringLiteral("read-only file"), locked);
    for (const auto& [kind, path] : kept) {
        SCOPED_TRACE(kind.toStdString());
        const QString before = halvtest::NodeAt(path);
        DialogScript script;
        script.answerPrint(path);
        EXPECT_TRUE(printer.Print(QStringLiteral("NOSUCH"))); // asked again: cancelled
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        const QString message = script.shown(DialogKind::MessageBox)[0].text;
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(halvtest::NodeAt(path), before);
    }
    EXPECT_EQ(Bytes(locked), old);

    QTemporaryDir dir;
    const QString roomy = dir.filePath(QStringLiteral("depth.pdf"));
    ASSERT_TRUE(halvtest::WriteWholeFile(roomy, old));
    DialogScript script;
    script.answerPrint(roomy);
    EXPECT_TRUE(printer.Print(QStringLiteral("NOSUCH")));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    const QByteArray whole = Bytes(roomy);
    EXPECT_TRUE(whole.startsWith("%PDF-") && whole.endsWith("%%EOF\n"));
    QPdfDocument document;
    ASSERT_EQ(document.load(roomy), QPdfDocument::Error::None);
    EXPECT_GE(document.pageCount(), 1);
}
