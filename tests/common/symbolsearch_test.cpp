/*
 * Drives the symbol search dialog through its own controls and checks the rows it shows and the
 * request lines it sends. In the dialog tests a ThreadedLookupFeed answers from feedAnswer, and
 * its port must be written before the dialog is constructed, because the constructor already
 * fetches the market and type tables. Answers come from the feed while the test runs its event
 * loop, so the tests wait for rows instead of reading them right after a click. The request class
 * below the dialog is tested without a feed: a replaced server factory hands the test a server
 * whose signals it emits by hand.
 */
#include "common/symbolrequest.h"
#include "common/symbolsearch.h"
#include "outside/symbollookup/symbollookupserver.h"
#include "outside/symbollookup/symbolsearchline.h"
#include "platform/dialogs.h"
#include "platform/windowhandle.h"
#include "support/testenv.h"
#include "support/threadedlookupfeed.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace halv;

namespace {


// The third port is the lookup port; the other three only need to be free. Call it after the feed
// has its port and before a dialog is constructed.
void setLookupPort(quint16 port)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), port, halvtest::freePort());
}

// The feed's lists and a small universe searched by the rules of the search line.
std::string feedAnswer(const std::string& line)
{
    // The market table. The first field is the id that search results and filters use, the second
    // the short name shown in the Market column, the third the long name. The answer closes with
    // the end line, as every answer here does.
    if (line == "SLM")
        return "4,NMS,Nasdaq National Market,EQUITY,0\r\n"
               "5,NASDAQ,Nasdaq Stock Market,EQUITY,0\r\n"
               "7,NYSE,New York Stock Exchange,EQUITY,0\r\n"
               "19,INDEX,Indices,INDEX,0\r\n"
               "!ENDMSG!,\r\n";
    if (line == "SST")
        return "1,EQUITY,Equity\r\n6,INDEX,Index\r\n8,FUTURE,Future\r\n!ENDMSG!,\r\n";
    // Anything other than the two table requests has to be a search line. One that cannot be
    // parsed gets an error line and then the end line.
    const auto query = ParseSymbolSearchLine(line);
    if (!query)
        return "E,!SYNTAX_ERROR!,\r\n!ENDMSG!,\r\n";
    // A search text reserved for the tests that need the feed to report an error.
    if (query->text == "broken")
        return "E,Search service unavailable,\r\n!ENDMSG!,\r\n";
    // The order here is the order of the result rows, which the tests rely on when they compare
    // columns or pick a row by index.
    struct Item {
        const char* symbol;
        int market, type;
        const char* name;
    } items[] = {{"ACME", 7, 1, "ACME WIDGETS"},
                 {"ACMX", 5, 1, "ACME EXPRESS"},
                 {"ACME.X", 19, 6, "ACME INDEX"},
                 {"BOLT", 4, 1, "BOLT MOTORS"}};
    std::string out;
    for (const Item& i : items) {
        const std::string symbol = i.symbol, name = i.name;
        // Field "s" matches the start of the symbol and respects case; any other field looks for
        // the text anywhere in the name, ignoring case. So "acme" finds three rows by description
        // but would find none by symbol.
        const bool match = query->field == "s" ? symbol.rfind(query->text, 0) == 0
                                               : QString::fromStdString(name).contains(
                                                   QString::fromStdString(query->text),
                                                   Qt::CaseInsensitive);
        // Kind "e" compares the codes with market ids, any other kind with type ids. The kind
        // matters because the numbers overlap: 4 and 5 are markets, 1 and 6 are types.
        const int code = query->filterKind == "e" ? i.market : i.type;
        // No codes means no filter, so the item is kept.
        const bool kept = query->codes.empty()
            || std::find(query->codes.begin(), query->codes.end(), code) != query->codes.end();
        if (match && kept)
            out += symbol + "," + std::to_string(i.market) + "," + std::to_string(i.type) + ","
                + name + "\r\n";
    }
    return out + "!ENDMSG!,\r\n";
}

// The dialog's controls carry their numeric id as object name. The result is null when no child
// has that name or it is not a W.
template <class W>
W* control(const QWidget& dialog, int id)
{
    return dialog.findChild<W*>(QString::number(id));
}

// Texts of one column from top to bottom; hidden columns can be read as well.
QStringList column(const QTreeWidget* list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

// Leaves out the table requests, so a test can compare all searches, in the order the feed lists
// them, with a single string.
QString searchRequests(const ThreadedLookupFeed& feed)
{
    QStringList out;
    for (const std::string& r : feed.requests())
        if (r.rfind("SSS", 0) == 0)
            out << QString::fromStdString(r);
    return out.join(QLatin1Char('|'));
}

// One search through the dialog's own controls; waits for the results.
bool search(CSymbolSearch& dialog, const QString& text, int expectRows)
{
    auto* edit = control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT);
    edit->clear();
    if (text.contains(QLatin1Char('\n')))
        edit->setText(text); // as pasted: keys cannot type a line end
    else
        QTest::keyClicks(edit, text);
    control<QPushButton>(dialog, CSymbolSearch::IDC_SEARCH)->click();
    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);
    // Waits for the number of rows only and gives false when the time runs out; callers compare
    // the columns themselves. Waiting also runs the event loop that lets the dialog take in the
    // answer.
    return QTest::qWaitFor([&] { return results->topLevelItemCount() == expectRows; }, halvtest::kWaitLimitMs);
}

// Sets the state of every row, so rows not named are deselected and an empty list clears the
// selection. Rows are found by the id in the hidden second column, and the ids must belong to the
// filter kind now shown.
void selectFilters(CSymbolSearch& dialog, const QStringList& ids)
{
    auto* filters = control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS);
    for (int i = 0; i < filters->topLevelItemCount(); ++i)
        filters->topLevelItem(i)->setSelected(ids.contains(filters->topLevelItem(i)->text(1)));
}

// Restores the default way of creating the server when a test replaced it.
struct FactoryGuard {
    // As a destructor this also runs when a failed ASSERT leaves the test early, so a replaced
    // factory does not reach the next test. The empty function brings back the default.
    ~FactoryGuard() { CSymbolInterface3::SetServerFactory({}); }
};

} // namespace

TEST(CSymbolSearch, OpensWithDescriptionSearchAndHiddenListedMarkets)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Search for Company"));
    const struct {
        int id;
        const char* text;
    } texts[] = {{CSymbolSearch::IDC_BY_SYMBOL, "Symbol"},
                 {CSymbolSearch::IDC_BY_DESCRIPTION, "Description"},
                 {CSymbolSearch::IDC_SEARCH, "&Search"},
                 {CSymbolSearch::IDC_USE_SELECTED, "Use Selected Symbol"},
                 {CSymbolSearch::IDC_CANCEL, "Cancel"},
                 {CSymbolSearch::IDC_OPTIONS, "Show Options"},
                 {CSymbolSearch::IDC_LISTED_MARKET, "Listed Market"},
                 {CSymbolSearch::IDC_SECURITY_TYPE, "Security Type"}};
    for (const auto& t : texts) {
        // QAbstractButton is the common base of push and radio buttons, so one table can cover
        // both.
        auto* button = control<QAbstractButton>(dialog, t.id);
        ASSERT_NE(button, nullptr) << t.id;
        EXPECT_EQ(button->text(), QString::fromLatin1(t.text)) << t.id;
    }
    EXPECT_EQ(control<QLabel>(dialog, CSymbolSearch::IDC_SEARCH_BY)->text(), "Search By:");
    EXPECT_EQ(control<QLabel>(dialog, CSymbolSearch::IDC_LIMIT_TO)->text(), "Limit Results to:");
    EXPECT_TRUE(control<QRadioButton>(dialog, CSymbolSearch::IDC_BY_DESCRIPTION)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, CSymbolSearch::IDC_LISTED_MARKET)->isChecked());
    EXPECT_EQ(dialog.filterMode(), CSymbolSearch::ListedMarkets);
    EXPECT_TRUE(dialog.optionsHidden());
    EXPECT_EQ(dialog.size(), QSize(CSymbolSearch::kWidth, CSymbolSearch::kHeightHidden));
    // The list is hidden but already filled, as the column checks below show; opening the options
    // needs no further request.
    EXPECT_FALSE(control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS)->isVisible());

    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);
    EXPECT_EQ(column(results, 0), QStringList());
    EXPECT_EQ(results->headerItem()->text(0), "Symbol");
    EXPECT_EQ(results->headerItem()->text(1), "Market");
    EXPECT_EQ(results->headerItem()->text(2), "Description");

    auto* filters = control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS);
    // Each row joins short and long name with " - ", while the id goes to the hidden column from
    // which searches take their codes.
    EXPECT_EQ(column(filters, 0),
              QStringList({"NMS - Nasdaq National Market", "NASDAQ - Nasdaq Stock Market",
                           "NYSE - New York Stock Exchange", "INDEX - Indices"}));
    EXPECT_EQ(column(filters, 1), QStringList({"4", "5", "7", "19"}));
    EXPECT_TRUE(filters->isColumnHidden(1));

    // Both tables were fetched by the constructor, nothing else yet.
    const auto requests = feed.requests();
    // The exact list matters: a third line would mean that opening the dialog already started a
    // search.
    EXPECT_EQ(requests, (std::vector<std::string>{"SLM", "SST"}));

    auto* options = control<QPushButton>(dialog, CSymbolSearch::IDC_OPTIONS);
    options->click();
    EXPECT_EQ(options->text(), "Hide Options");
    EXPECT_EQ(dialog.size(), QSize(CSymbolSearch::kWidth, CSymbolSearch::kHeightShown));
    EXPECT_TRUE(filters->isVisible());
    options->click();
    EXPECT_EQ(options->text(), "Show Options");
    EXPECT_EQ(dialog.size(), QSize(CSymbolSearch::kWidth, CSymbolSearch::kHeightHidden));
}

// Clicking the other radio button swaps the rows for the other table and drops the selection,
// since market ids and type ids must not be mixed in one request.
TEST(CSymbolSearch, FilterKindsRefillTheListOnlyWhenTheyChange)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.show();
    control<QPushButton>(dialog, CSymbolSearch::IDC_OPTIONS)->click();
    auto* filters = control<QTreeWidget>(dialog, CSymbolSearch::IDC_FILTERS);
    auto* listed = control<QRadioButton>(dialog, CSymbolSearch::IDC_LISTED_MARKET);
    auto* types = control<QRadioButton>(dialog, CSymbolSearch::IDC_SECURITY_TYPE);

    QTest::mouseClick(types, Qt::LeftButton);
    EXPECT_EQ(dialog.filterMode(), CSymbolSearch::SecurityTypes);
    EXPECT_EQ(column(filters, 0),
              QStringList({"EQUITY - Equity", "INDEX - Index", "FUTURE - Future"}));
    EXPECT_EQ(column(filters, 1), QStringList({"1", "6", "8"}));

    // The radio of the current kind leaves the list (and its selection) alone.
    selectFilters(dialog, {"6"});
    QTest::mouseClick(types, Qt::LeftButton);
    // The selected row is the evidence: refilling the list would have replaced the rows and lost
    // the selection.
    EXPECT_EQ(filters->selectedItems().size(), 1);

    QTest::mouseClick(listed, Qt::LeftButton);
    EXPECT_EQ(dialog.filterMode(), CSymbolSearch::ListedMarkets);
    EXPECT_EQ(column(filters, 1), QStringList({"4", "5", "7", "19"}));
    EXPECT_TRUE(filters->selectedItems().isEmpty());
}

// Runs three searches with different fields and filters and checks the rows of each, then compares
// all request lines at once. A line has the form SSS,field,kind,codes,text.
TEST(CSymbolSearch, SearchesSendTheFieldTextAndChosenFilters)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.show();
    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);

    // Description, no filter row chosen: empty kind and codes.
    ASSERT_TRUE(search(dialog, QStringLiteral("acme"), 3));
    EXPECT_EQ(column(results, 0), QStringList({"ACME", "ACMX", "ACME.X"}));
    EXPECT_EQ(column(results, 1), QStringList({"NYSE", "NASDAQ", "INDEX"}));
    EXPECT_EQ(column(results, 2), QStringList({"ACME WIDGETS", "ACME EXPRESS", "ACME INDEX"}));

    // Symbol, three listed markets: their ids joined by single blanks.
    QTest::mouseClick(control<QRadioButton>(dialog, CSymbolSearch::IDC_BY_SYMBOL), Qt::LeftButton);
    control<QPushButton>(dialog, CSymbolSearch::IDC_OPTIONS)->click();
    selectFilters(dialog, {"4", "5", "19"});
    // "ACM" starts three symbols, but ACME is on market 7, which is not chosen, so two rows
    // remain.
    ASSERT_TRUE(search(dialog, QStringLiteral("ACM"), 2));
    EXPECT_EQ(column(results, 0), QStringList({"ACMX", "ACME.X"}));

    // Security types.
    QTest::mouseClick(control<QRadioButton>(dialog, CSymbolSearch::IDC_SECURITY_TYPE),
                      Qt::LeftButton);
    selectFilters(dialog, {"1"});
    // Type 1 fits three items, and only BOLT starts with "B". Its market 4 is shown as NMS even
    // though the filter list now holds types.
    ASSERT_TRUE(search(dialog, QStringLiteral("B"), 1));
    EXPECT_EQ(column(results, 0), QStringList({"BOLT"}));
    EXPECT_EQ(column(results, 1), QStringList({"NMS"}));

    // Nothing is sent for an empty text, and the results are cleared.
    control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT)->clear();
    control<QPushButton>(dialog, CSymbolSearch::IDC_SEARCH)->click();
    // Checked without waiting: the rows go away during the click itself, as no answer will come to
    // replace them.
    EXPECT_EQ(results->topLevelItemCount(), 0);

    // The empty search has left no line here. Without a chosen filter row both kind and codes stay
    // empty; otherwise the kind is e for markets or t for types.
    EXPECT_EQ(searchRequests(feed), QStringLiteral("SSS,d,,,acme|SSS,s,e,4 5 19,ACM|SSS,s,t,1,B"));

    // The dialog as the user sees it, options open, after a search.
    selectFilters(dialog, {});
    QTest::mouseClick(control<QRadioButton>(dialog, CSymbolSearch::IDC_BY_DESCRIPTION),
                      Qt::LeftButton);
    ASSERT_TRUE(search(dialog, QStringLiteral("acme"), 3));
    results->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/symbolsearch.png")));
}

TEST(CSymbolSearch, ErrorsShowAsRowsAtTheTop)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.show();
    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);

    // The message from the feed's error line goes to the description column, with ERROR standing
    // in for the symbol.
    ASSERT_TRUE(search(dialog, QStringLiteral("broken"), 1));
    EXPECT_EQ(column(results, 0), QStringList({"ERROR"}));
    EXPECT_EQ(column(results, 2), QStringList({"Search service unavailable"}));

    // A text that would end the request line never reaches the feed.
    ASSERT_TRUE(search(dialog, QStringLiteral("ACME\r\nSLM"), 1));
    EXPECT_EQ(column(results, 0), QStringList({"ERROR"}));
    EXPECT_EQ(column(results, 2), QStringList({"Invalid character in search text"}));
    EXPECT_EQ(searchRequests(feed), QStringLiteral("SSS,d,,,broken"));

    // A server that cannot be created.
    FactoryGuard guard;
    CSymbolInterface3::SetServerFactory([] { return std::unique_ptr<SymbolLookupServer>(); });
    // A new dialog is needed because the first one was constructed with the default factory.
    CSymbolSearch offline;
    offline.show();
    QTest::keyClicks(control<QLineEdit>(offline, CSymbolSearch::IDC_SEARCH_TEXT), "acme");
    control<QPushButton>(offline, CSymbolSearch::IDC_SEARCH)->click();
    auto* offlineResults = control<QTreeWidget>(offline, CSymbolSearch::IDC_RESULTS);
    // This row says "Error", unlike the "ERROR" of the rows above, so the two kinds of failure can
    // be told apart. It is there right after the click, since no server has to answer.
    EXPECT_EQ(column(offlineResults, 0), QStringList({"Error"}));
    EXPECT_EQ(column(offlineResults, 2), QStringList({"Symbol Request Failed"}));
    EXPECT_TRUE(offline.isVisible());
}

// The same dialog first searches and stays open, then closes with a symbol once a row is selected.
TEST(CSymbolSearch, UseSelectedSymbolNeedsAChosenRow)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.show();
    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);
    auto* use = control<QPushButton>(dialog, CSymbolSearch::IDC_USE_SELECTED);

    // Enter in the text box with no row chosen searches and stays open.
    QTest::keyClicks(control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT), "acme");
    QTest::keyClick(control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->topLevelItemCount() == 3; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the value a QDialog has before it is closed, so this shows that Enter did
    // not accept the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    results->topLevelItem(1)->setSelected(true);
    use->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Row 1 is the second match in feed order, after ACME.
    EXPECT_EQ(dialog.ChosenSymbol(), QStringLiteral("ACMX"));
}

TEST(CSymbolSearch, DoModalGivesTheChosenSymbolOrCancel)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    {
        CSymbolSearch dialog;
        // Queued before DoModal, which blocks; the click then happens inside the modal loop and
        // ends it.
        QTimer::singleShot(0, &dialog, [&] {
            control<QPushButton>(dialog, CSymbolSearch::IDC_CANCEL)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.ChosenSymbol(), QString());
    }
    CSymbolSearch dialog;
    auto* results = control<QTreeWidget>(dialog, CSymbolSearch::IDC_RESULTS);
    // Chooses the first row as soon as results arrive. The connection is queued so that selecting
    // the row and closing the dialog happen after the insertion has finished, not in the middle of
    // the model's own signal.
    QObject::connect(
        results->model(), &QAbstractItemModel::rowsInserted, &dialog,
        [&] {
            results->topLevelItem(0)->setSelected(true);
            control<QPushButton>(dialog, CSymbolSearch::IDC_USE_SELECTED)->click();
        },
        Qt::QueuedConnection);
    // Starts the search from inside the modal loop. "BOLT" is found by description, the default
    // field, and gives the single row that the handler above selects.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT), "BOLT");
        control<QPushButton>(dialog, CSymbolSearch::IDC_SEARCH)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ChosenSymbol(), QStringLiteral("BOLT"));
}

// Feeds the request by hand with lines a real feed would rarely send, then checks the stored rows
// and the message posted to the owner window at the end.
TEST(CSymbolRequest, CollectsLinesFromTheServerEventsAndPostsTheEnd)
{
    FactoryGuard guard;
    SymbolLookupServer* server = nullptr;
    // The request gets ownership of the server; the test keeps a plain pointer only to emit its
    // signals, so the request must outlive that use.
    CSymbolInterface3::SetServerFactory([&server] {
        auto s = std::make_unique<SymbolLookupServer>();
        server = s.get();
        return s;
    });
    std::vector<std::pair<WParam, LParam>> done;
    // Stands in for the dialog's window and records both parameters of each end message.
    WindowHandle owner([&](MsgId msg, WParam w, LParam l) -> LResult {
        if (msg == WM_SYMBOL_REQUEST_DONE)
            done.emplace_back(w, l);
        return 0;
    });
    CSymbolRequest request(owner.hwnd());
    // Connect is what calls the factory, so server is still null before this line.
    ASSERT_TRUE(request.Connect());
    ASSERT_NE(server, nullptr);

    emit server->resultLine("AAA,7,1,First Corp\n");
    emit server->resultLine("BBBB");                // four characters: ignored
    // Empty fields are skipped, leaving the tokens CC, 1 and Second. They are taken as symbol,
    // market and type, so the description stays empty and "Second" is not shown.
    emit server->resultLine("CC,,1,,Second\n");     // tokenizer: the description shifts left
    // Five characters are enough for a result line; the four of "BBBB" above were not.
    emit server->resultLine("DDDDD");               // only a symbol: empty columns
    emit server->errorLine("E,Lookup trouble,\n");
    emit server->errorLine("E,1");                  // short: ignored
    EXPECT_TRUE(done.empty());

    ASSERT_EQ(request.GetCount(), 4);
    // Results stand newest first, with the error after them. The dialog tests see the reverse:
    // feed order, with errors at the top.
    const QString rows[4][3] = {{"DDDDD", "", ""},
                                {"CC", "1", ""},
                                {"AAA", "7", "First Corp"},
                                {"ERROR", "", "Lookup trouble"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(request.GetColumnText(r, c), rows[r][c]) << r << "," << c;
    // A wrong column gives a fixed text, while a wrong row throws. With four rows, 4 is the first
    // index past the end.
    EXPECT_EQ(request.GetColumnText(0, 3), QStringLiteral("Invalid Column"));
    EXPECT_THROW(request.GetColumnText(4, 0), std::invalid_argument);
    EXPECT_THROW(request.GetColumnText(-1, 0), std::invalid_argument);

    // Only the exact end text ends the results, on either event; another
    // spelling is a result line like any other.
    emit server->resultLine("!ENDMSG!,\n");
    emit server->resultLine(SymbolLookupServer::kEndOfResults);
    // The end message is posted, not sent, so it arrives only once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.empty(); }, halvtest::kWaitLimitMs));
    // The first parameter is the number of rows: the four from above and the misspelt end line.
    EXPECT_EQ(done.front(), std::make_pair(WParam(5), LParam(0)));
    EXPECT_EQ(request.GetColumnText(0, 0), QStringLiteral("!ENDMSG!"));
    // Emptied so that the second end message has to report 0, which shows that the count is taken
    // anew each time.
    request.Clear();
    emit server->errorLine(SymbolLookupServer::kEndOfResults);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(done.back().first, WParam(0));
}

// A text set before DoModal must be in the edit box when the dialog opens, with its case
// unchanged.
TEST(CSymbolSearch, StartsWithTheCallersText)
{
    ThreadedLookupFeed feed(feedAnswer);
    setLookupPort(feed.port());
    CSymbolSearch dialog;
    dialog.SetSearchText(QStringLiteral("ibm"));
    QString shown;
    // Reads the box while the dialog is running and then cancels, since DoModal would otherwise
    // not return.
    QTimer::singleShot(0, &dialog, [&] {
        shown = control<QLineEdit>(dialog, CSymbolSearch::IDC_SEARCH_TEXT)->text();
        control<QPushButton>(dialog, CSymbolSearch::IDC_CANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, QStringLiteral("ibm"));
}
