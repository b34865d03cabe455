// The search dialog against the simulated feed client, over real TCP.
#include "common/symbolsearch.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Each test gets its own feed, started before the test body. The helpers are static and take the
// dialog as an argument, so the feed is the only state the fixture holds.
class FeedProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no dialog waits on a feed that
        // never came up.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    }

    template <class W>
    static W* control(const QWidget& dialog, int id)
    {
        // A control's object name is its id in decimal digits. The lookup matches on class as well
        // as name, so W must fit the control's real type or the result is null.
        return dialog.findChild<W*>(QString::number(id));
    }

    static QStringList column(const QTreeWidget* list, int col)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(col);
        return out;
    }

    // Runs one search and waits until the results have come in.
    static QTreeWidget* search(CSymbolSearch& dialog, const QString& text)
    {
        auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);
        auto* edit = control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT);
        edit->clear();
        QTest::keyClicks(edit, text);
        // Old rows must go before the click: the wait below ends at the first row it sees, and
        // rows left from an earlier search would end it at once.
        results->clear();
        control<QPushButton>(dialog, CSymbolSearch::IDC_SEARCH)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return results->topLevelItemCount() > 0; }, halvtest::kWaitLimitMs))
            << text.toStdString();
        return results;
    }

    static void selectFilter(CSymbolSearch& dialog, const QString& text)
    {
        auto* filters = control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS);
        // Sets the state of every row, so a filter chosen earlier is dropped; a text that no row
        // carries leaves nothing selected.
        for (int i = 0; i < filters->topLevelItemCount(); ++i)
            filters->topLevelItem(i)->setSelected(filters->topLevelItem(i)->text(0) == text);
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
};

} // namespace

TEST_F(FeedProcess, SearchDialogFindsSimulatedSymbols)
{
    CSymbolSearch dialog;
    dialog.show();
    control<QPushButton>(dialog, CSymbolSearch::IDC_OPTIONS)->click();
    auto* filters = control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS);
    EXPECT_TRUE(column(filters, 0).contains("NYSE - New York Stock Exchange"));

    // By description, no filter.
    QTreeWidget* results = search(dialog, QStringLiteral("microsoft"));
    ASSERT_GE(results->topLevelItemCount(), 1);
    EXPECT_EQ(results->topLevelItem(0)->text(0), "MSFT");
    EXPECT_EQ(results->topLevelItem(0)->text(1), "NASDAQ");
    EXPECT_EQ(results->topLevelItem(0)->text(2), "MICROSOFT CORP");

    // By description, limited to one listed market.
    selectFilter(dialog, "NYSE - New York Stock Exchange");
    results = search(dialog, QStringLiteral("corp"));
    EXPECT_TRUE(column(results, 0).contains("IBM"));
    // MICROSOFT CORP matches the search text too, so it is the market filter that has to keep MSFT
    // out.
    EXPECT_FALSE(column(results, 0).contains("MSFT"));
    for (const QString& market : column(results, 1))
        EXPECT_EQ(market, "NYSE");

    // By symbol, limited to one security type: the equity, not its options.
    QTest::mouseClick(control<QRadioButton>(dialog, CSymbolSearch::IDC_BY_SYMBOL), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(dialog, CSymbolSearch::IDC_SECURITY_TYPE),
                      Qt::LeftButton);
    // The same list is expected to offer security types now, so the row is checked before it is
    // selected.
    EXPECT_TRUE(column(filters, 0).contains("EQUITY - Equity"));
    selectFilter(dialog, "EQUITY - Equity");
    results = search(dialog, QStringLiteral("IBM"));
    EXPECT_EQ(column(results, 0).front(), "IBM");
    // Kept as a number because the next search clears and refills this same list.
    const int equities = results->topLevelItemCount();
    selectFilter(dialog, {});
    results = search(dialog, QStringLiteral("IBM"));
    EXPECT_GT(results->topLevelItemCount(), equities);

    // The first row of the unfiltered list must be IBM itself, since the chosen symbol is compared
    // with it below.
    results->topLevelItem(0)->setSelected(true);
    control<QPushButton>(dialog, CSymbolSearch::IDC_USE_SELECTED)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenSymbol(), "IBM");
}
