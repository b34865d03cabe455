// The portfolio window's commands: a whole session against nyrolink (a new
// portfolio, investments, share and cash transactions, an annotation, Save
// As and reopening), renaming in the tree, closing and deleting, and which
// menu a right-click gets.
#include "common/symbolsearch.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/addtransname.h"
#include "controls/portfolio/window/annodlg.h"
#include "controls/portfolio/window/recordtransdlg.h"
#include "ledgerawindowfixture.h"
#include "nyrolinklog.h"
#include "platform/modalwatcher.h"
#include "portfoliobuilder.h"
#include "support/testfeed.h"
#include "support/urlrecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace halv;
using namespace halv::portfolio;
using halvtest::Holding;
using halvtest::kLimitMs;
using halvtest::LedgeraWindow;
using halvtest::ListFiles;
using halvtest::Priced;

namespace {

// Alpha: IBM and MSFT with a buy each and a deposit; Beta: empty.
QString WriteAlpha(const QTemporaryDir& dir)
{
    // Several tests rest on these exact figures and on the order IBM, MSFT.
    // ANewInvestmentCannotTakeTheSymbolOfOneLeftOut looks for IBM's 100 shares as the text
    // "NumShares=100.0000", and the rename test takes MSFT from index 1 of m_investments.
    CPortfolio p;
    p.m_name = QStringLiteral("Alpha");
    p.m_openingBalance = 5000;
    Holding(p, "IBM", {{kBuy, "01/05/2026", 100, 25, 5}});
    Holding(p, "MSFT", {{kBuy, "01/06/2026", 20, 60, 5}});
    p.AddCashTransaction(halvtest::Trans({kDeposit, "01/09/2026", 0, 750}));
    // The investments are recalculated before the portfolio's totals, and both before the file is
    // written.
    p.RecalculateInvestments();
    p.RecalcTotals();
    const QString path = dir.filePath(QStringLiteral("alpha.prt"));
    EXPECT_TRUE(p.WriteFile(path));
    return path;
}

QString WriteBeta(const QTemporaryDir& dir)
{
    CPortfolio p;
    p.m_name = QStringLiteral("Beta");
    const QString path = dir.filePath(QStringLiteral("beta.prt"));
    EXPECT_TRUE(p.WriteFile(path));
    return path;
}

// Finds a dialog's control by its object name, which is the control's id in decimal. The result is
// null when no child has that name or when the child is not a W, so the template argument has to
// fit the control.
template <class W>
W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QString::number(id));
}

// Fixture for command tests. A test chooses how message boxes are answered, opens the window, and
// then triggers actions or commands. These run to their end before returning, so a dialog's
// watcher, queued answers and file names must be in place before the command that needs them.
class LedgeraCommands : public LedgeraWindow {
protected:
    // Every question gets answer(text), everything else OK.
    void Answer(std::function<int(const DialogRecord&)> answer)
    {
        // The handler given to AnswerAll goes through this member, so the callable lives as long
        // as the fixture and a later Answer() replaces it.
        m_answer = std::move(answer);
        AnswerAll([this](const DialogRecord& r) { return m_answer(r); });
    }
    void WithoutFeedAnswering(std::function<int(const DialogRecord&)> answer)
    {
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(),
                                 halvtest::freePort());
        // The question about the failed connection is settled here, before the test's own callback
        // sees it. With Queued as the callback it would otherwise use up an answer meant for
        // another question.
        Answer([answer](const DialogRecord& r) {
            return r.text.startsWith(QStringLiteral("Connection attempt")) ? IDNO : answer(r);
        });
    }
    QAction* Action(int id) const { return window->findChild<QAction*>(QString::number(id)); }
    // Searches portfolios and the investments below them by their exact text, case included, which
    // is how the last test tells "ibm" from "IBM". The first match wins, and null means there is
    // none.
    QTreeWidgetItem* TreeItem(const QString& text) const
    {
        const auto found = window->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Row of the nth transaction of a type, counted from 0, or -1. The count goes down on matching
    // rows alone, because nth-- is reached only when the type fits. DetailRow("Sell", 1) == -1
    // therefore says there is no second Sell.
    int DetailRow(const QString& type, int nth = 0) const
    {
        for (int row = 0; row < Detail()->RowCount(); ++row)
            if (Detail()->CellText(row, Detail()->ColumnIndex(kTransactionColumn)) == type && nth-- == 0)
                return row;
        return -1;
    }
    // The point is in the coordinates of the list's viewport, which is also where the simulated
    // mouse clicks are sent.
    QPoint RowCenter(CPortList* list, int row) const
    {
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    // Right-click at a row (or an empty place) and the menu it opened.
    QMenu* RightClick(QWidget* view, QPoint at)
    {
        // The window is asked for its menu directly instead of through a mouse event, and the menu
        // comes back still open, so a test can look at its items before closing it or choosing
        // one.
        QMenu* menu = window->OpenContextMenu(view, at);
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    void Choose(QMenu* menu, int id)
    {
        QAction* action = menu->findChild<QAction*>(QString::number(id));
        ASSERT_NE(action, nullptr) << id;
        // The menu is closed before the action runs, because trigger() does not return until a
        // dialog opened by the command has been dealt with, and the popup would stay open above
        // it.
        menu->close();
        action->trigger();
    }
    // A rename typed into the tree's editor.
    void TypeLabel(const QString& text)
    {
        // The line edit exists only while a label is being edited, so EditPortfolioName() or
        // EditInvestmentName() has to come first.
        auto* editor = window->Tree()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // The guarded pointer turns null when the editor is destroyed, which is the sign that the
        // edit is over. Callers can then read LastText() and the tree without racing the commit.
        QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits its text and goes on the next turn of the loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, kLimitMs));
    }
    // One string per row, its cells joined by '|', with columns looked up by name. Two snapshots
    // taken with the same column names can be compared as a whole, even if the columns have moved.
    QStringList Texts(CPortList* list, const QStringList& columns) const
    {
        QStringList rows;
        for (int row = 0; row < list->RowCount(); ++row) {
            QStringList cells;
            for (const QString& c : columns)
                cells << list->CellText(row, list->ColumnIndex(c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Object names, which are command ids in decimal, in the order of the menu. Separators are
    // left out, and the items inside a submenu are not looked at.
    QStringList Enabled(QMenu* menu) const
    {
        QStringList ids;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled())
                ids << a->objectName();
        return ids;
    }

    // Questions take the queued answers in turn, No when none is left;
    // other boxes are acknowledged.
    int Queued(const DialogRecord& r)
    {
        // A plain OK box leaves the queue as it is, so an answer queued for a question is still
        // there if a notice comes up first.
        if (!(r.flags & (MB_YESNO | MB_YESNOCANCEL)))
            return IDOK;
        return answers.isEmpty() ? IDNO : answers.takeFirst();
    }
    // Set just before the command that asks. An answer that was not used stays and goes to the
    // next question, so tests assign a whole new list instead of appending.
    QList<int> answers;

    // Empty when no dialog has been recorded yet, so a comparison fails plainly instead of
    // following a null pointer.
    QString LastText() const { return script.last() ? script.last()->text : QString(); }
    QString LastCaption() const { return script.last() ? script.last()->caption : QString(); }

    std::function<int(const DialogRecord&)> m_answer;
};

int YesButNotOnClose(const DialogRecord& r)
{
    // Compared by its beginning, since the portfolio's name is part of the text. No lets the
    // window close without writing a file; the other questions of the session get Yes.
    if (r.text.startsWith(QStringLiteral("Save changes before closing")))
        return IDNO;
    return r.flags & (MB_YESNO | MB_YESNOCANCEL) ? IDYES : IDOK;
}

} // namespace

TEST_F(LedgeraCommands, ScriptedSessionRecordsSavesAndReopens)
{
    const QString logPath = halvtest::tempRoot() + QStringLiteral("/nyrolink-ledgera-session.log");
    QFile::remove(logPath);
    // The feed is a process of its own and has to be running before LogIn() and Open(), since the
    // session waits for the link to become live. The old log is removed first so that it holds
    // this run alone.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--log", logPath});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    LogIn();
    Answer(YesButNotOnClose);
    // With the wizard switched off, Add New opens AddPortDlg, the dialog that the watcher below
    // expects.
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueUseWizard, 0);
    // Starting without files makes "Test" the only portfolio, so the tree can be checked for being
    // empty after the close further down.
    ListFiles({});
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LinkState().state() == FeedLinkState::State::Live; }, kLimitMs));
    QDir().mkpath(halvtest::outputDir());
    const QString out = halvtest::outputDir();

    // Add New: "Test" with cash tracking and 1000.
    auto* added = ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* add = qobject_cast<AddPortDlg*>(dialog);
        ASSERT_NE(add, nullptr);
        add->NameBox()->setText(QStringLiteral("Test"));
        add->TrackBox()->click();
        add->BalanceBox()->setText(QStringLiteral("1000"));
        add->accept();
    });
    // The trigger returns after the dialog has closed. That is why the watcher is set up first and
    // can be asked at once whether it ran.
    Action(ID_ADD_NEW)->trigger();
    ASSERT_TRUE(added->fired());
    CPortfolio* p = window->CurrentPortfolio();
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 1000.0);

    // Record New Investment: IBM typed, MSFT through the search, and a
    // symbol no feed knows. The dialog that follows records two Buys with
    // Add and cancels them.
    // The watchers go once they have run, here while the dialogs that follow
    // are still open: flags say what ran.
    bool named = false, searched = false, recordedAndCancelled = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* names = qobject_cast<AddTransName*>(dialog);
        ASSERT_NE(names, nullptr);
        // A failed ASSERT inside a lambda leaves the lambda and not the test. The flag is set
        // after the cast has been checked, so the test itself can stop if the wrong dialog came.
        named = true;
        names->SymbolBox()->setText(QStringLiteral("IBM"));
        names->AddButton()->click();
        // Set before the click that opens the search, and run inside that click. The nesting of
        // the watchers follows the nesting of the dialogs.
        ModalWatcher::onNextModal([&](QWidget* inner) {
            auto* search = qobject_cast<CSymbolSearch*>(inner);
            ASSERT_NE(search, nullptr);
            auto* results = Control<QTreeWidget>(search, CSymbolSearch::IDC_RESULTS);
            Control<QLineEdit>(search, CSymbolSearch::IDC_SEARCH_TEXT)->setText(QStringLiteral("microsoft"));
            Control<QPushButton>(search, CSymbolSearch::IDC_SEARCH)->click();
            // The matches come from the feed's process, so they are waited for with the event loop
            // running. The first one is taken, and the list checked below shows that it was MSFT.
            ASSERT_TRUE(QTest::qWaitFor([&] { return results->topLevelItemCount() > 0; }, kLimitMs));
            results->topLevelItem(0)->setSelected(true);
            Control<QPushButton>(search, CSymbolSearch::IDC_USE_SELECTED)->click();
            searched = true;
        });
        // Opens the symbol search and returns once the watcher above has used a result. MSFT is
        // then in the investment list without a click on Add.
        Control<QPushButton>(names, 413)->click();
        names->SymbolBox()->setText(QStringLiteral("NOSUCH"));
        names->AddButton()->click();
        QStringList listed;
        for (int i = 0; i < names->InvestmentList()->count(); ++i)
            listed << names->InvestmentList()->item(i)->text();
        EXPECT_EQ(listed, (QStringList{"IBM", "MSFT", "NOSUCH"}));
        EXPECT_TRUE(names->grab().save(out + QStringLiteral("/portfolio-investments.png")));
        // Prepared before names->accept(), because accepting the names leads straight to the
        // Record Transaction dialog. That dialog starts on the symbol added last, NOSUCH, and is
        // switched to IBM.
        ModalWatcher::onNextModal([&](QWidget* next) {
            auto* record = qobject_cast<CRecordTransDlg*>(next);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->SymbolBox()->currentText(), QStringLiteral("NOSUCH"));
            record->SymbolBox()->setCurrentText(QStringLiteral("IBM"));
            record->SharesBox()->setText(QStringLiteral("100"));
            record->PriceBox()->setText(QStringLiteral("10 1/2"));
            record->CommissionBox()->setText(QStringLiteral("5"));
            // The price is typed as a fraction: 10 1/2 is 10.5, so 100 * 10.5 + 5 commission =
            // 1055. It is negative because a Buy takes cash out.
            EXPECT_EQ(record->TotalBox()->text(), QStringLiteral("-1055.0000"));
            record->AddButton()->click();
            record->SharesBox()->setText(QStringLiteral("10"));
            record->PriceBox()->setText(QStringLiteral("11"));
            record->AddButton()->click();
            EXPECT_EQ(p->m_allTransactions.size(), 2u);
            EXPECT_EQ(Detail()->RowCount(), 3); // opening balance and both
            // Add has already put both Buys into the portfolio and the list. Cancelling must take
            // them out again: the checks after the trigger expect no transactions, a balance of
            // 1000 and the opening row alone.
            record->reject();
            recordedAndCancelled = true;
        });
        names->accept();
    });
    Action(ID_RECORD_INVESTMENT)->trigger();
    ASSERT_TRUE(named);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(recordedAndCancelled);
    EXPECT_TRUE(p->m_allTransactions.empty());
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 1000.0);
    EXPECT_EQ(Detail()->RowCount(), 1);
    // The verdict on the symbols arrives from the feed some time after the dialogs have closed.
    // The wait is for the beginning of the text, and the exact list is checked afterwards, so a
    // wrong list fails as such and not as a timeout. IBM and MSFT must not be named.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("The following symbols are invalid: ")); },
                                kLimitMs));
    EXPECT_TRUE(Shown(QStringLiteral("The following symbols are invalid: NOSUCH")));

    // Buy 100 IBM at 10 1/2 through the Investment menu of the summary list.
    auto record = [&](const char* symbol, int type, const char* shares, const char* price) {
        // The watcher copies what it needs, the symbol, type and texts, so it does not depend on
        // the parameters of the enclosing lambda.
        auto* watcher = ModalWatcher::onNextModal([=](QWidget* dialog) {
            auto* r = qobject_cast<CRecordTransDlg*>(dialog);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->SymbolBox()->currentText(), QString::fromLatin1(symbol));
            // The transaction type doubles as the index in the box, so the order of the box's
            // entries has to match the kBuy and kSell constants.
            r->TypeBox()->setCurrentIndex(type);
            r->SharesBox()->setText(QString::fromLatin1(shares));
            r->PriceBox()->setText(QString::fromLatin1(price));
            r->CommissionBox()->setText(QStringLiteral("5"));
            r->accept();
        });
        // The row is looked up by symbol at the time of the call, and the dialog is expected to
        // open with that symbol already chosen.
        QMenu* menu = RightClick(Summary(), RowCenter(Summary(), Row(Summary(), QString::fromLatin1(symbol))));
        EXPECT_EQ(menu->objectName(), QStringLiteral("280"));
        Choose(menu, ID_INV_RECORD_TRANSACTION);
        EXPECT_TRUE(watcher->fired());
    };
    record("IBM", kBuy, "100", "10 1/2");
    ASSERT_GE(DetailRow(QStringLiteral("Buy")), 0);
    EXPECT_EQ(Detail()->CellText(DetailRow(QStringLiteral("Buy")), Detail()->ColumnIndex(kTotalColumn)),
              QStringLiteral("-1055.0000"));

    // A Sell of 40, then edited through the Transaction menu.
    record("IBM", kSell, "40", "12");
    auto* edited = ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* r = qobject_cast<CRecordTransDlg*>(dialog);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->windowTitle(), QStringLiteral("Edit Transaction"));
        EXPECT_EQ(r->SharesBox()->text(), QStringLiteral("40.0000"));
        r->PriceBox()->setText(QStringLiteral("13"));
        r->accept();
    });
    QMenu* menu = RightClick(Detail(), RowCenter(Detail(), DetailRow(QStringLiteral("Sell"))));
    EXPECT_EQ(menu->objectName(), QStringLiteral("260"));
    Choose(menu, ID_EDIT_TRANSACTION);
    ASSERT_TRUE(edited->fired());
    // There is no second Sell, so the edit changed the transaction in place and did not add
    // another. Its total went from 40 * 12 - 5 = 475 to 40 * 13 - 5 = 515; for a Sell the
    // commission is taken off the proceeds.
    ASSERT_EQ(DetailRow(QStringLiteral("Sell"), 1), -1);
    EXPECT_EQ(Detail()->CellText(DetailRow(QStringLiteral("Sell")), Detail()->ColumnIndex(kTotalColumn)),
              QStringLiteral("515.0000"));
    EXPECT_EQ(p->m_allTransactions.size(), 2u);

    // A Deposit of 200, then deleted: Delete Transaction refuses it, the
    // Delete key asks and deletes.
    auto cash = [&](int type, const char* amount) {
        auto* watcher = ModalWatcher::onNextModal([=](QWidget* dialog) {
            auto* c = qobject_cast<CAddCashTrans*>(dialog);
            ASSERT_NE(c, nullptr);
            // Index 0 is a Deposit and 1 a Withdrawal. The amount is typed without a sign and the
            // dialog supplies it: 50 as a Withdrawal is stored as -50.
            c->TypeBox()->setCurrentIndex(type);
            c->AmountBox()->setText(QString::fromLatin1(amount));
            c->accept();
        });
        Action(ID_RECORD_CASH)->trigger();
        EXPECT_TRUE(watcher->fired());
    };
    cash(0, "200");
    const int deposit = DetailRow(QStringLiteral("Deposit"));
    ASSERT_GE(deposit, 0);
    window->SelectListRow(Detail(), deposit);
    // The command deals with investment transactions and turns a cash row away with a notice, so
    // the count is still 3: Buy, Sell and Deposit.
    window->RunCommand(ID_DELETE_TRANSACTION);
    EXPECT_EQ(LastText(), kSelectTransDeleteText);
    EXPECT_EQ(p->m_allTransactions.size(), 3u);
    // Selected again because a refused command can move the selection, as Edit Transaction does in
    // KeysAndDoubleClicksOpenTheirDialogs.
    window->SelectListRow(Detail(), deposit);
    QTest::keyClick(Detail(), Qt::Key_Delete);
    EXPECT_EQ(LastText(), kDeleteCashText);
    EXPECT_EQ(LastCaption(), kConfirmDeleteCaption);
    EXPECT_EQ(DetailRow(QStringLiteral("Deposit")), -1);
    EXPECT_EQ(p->m_allTransactions.size(), 2u);

    // A Withdrawal of 50.
    cash(1, "50");
    // A new transaction goes to the end of m_allTransactions, so the last one is the Withdrawal
    // just recorded.
    const CTrans* withdrawal = p->m_allTransactions.back();
    EXPECT_DOUBLE_EQ(withdrawal->m_total, -50.0);
    EXPECT_EQ(withdrawal->m_totalText, QStringLiteral("-50.00"));

    // An annotation on the Buy, in the strip below its row.
    const int buy = DetailRow(QStringLiteral("Buy"));
    auto* noted = ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* strip = qobject_cast<CAnnoDlg*>(dialog);
        ASSERT_NE(strip, nullptr);
        // Row and strip belong to different windows, so both are compared in global coordinates:
        // the strip starts at the list's left edge and below the bottom of the row.
        const QRect row = Detail()->visualItemRect(Detail()->topLevelItem(buy));
        EXPECT_EQ(strip->x(), Detail()->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_GT(strip->y(), Detail()->viewport()->mapToGlobal(row.bottomLeft()).y());
        strip->TextBox()->setText(QStringLiteral("first lot, bought on the dip"));
        // Grabbing the host does not include the strip, which is a window of its own. It is
        // painted into the picture at its offset from the host.
        QPixmap shot = host->grab();
        QPainter paint(&shot);
        paint.drawPixmap(strip->mapToGlobal(QPoint(0, 0)) - host->mapToGlobal(QPoint(0, 0)), strip->grab());
        paint.end();
        EXPECT_TRUE(shot.save(out + QStringLiteral("/portfolio-annotation.png")));
        strip->accept();
    });
    menu = RightClick(Detail(), RowCenter(Detail(), buy));
    Choose(menu, ID_TRANS_ANNOTATION);
    ASSERT_TRUE(noted->fired());
    EXPECT_EQ(Detail()->topLevelItem(DetailRow(QStringLiteral("Buy")))->toolTip(0),
              QStringLiteral("first lot, bought on the dip"));

    // Save As, close, reopen: the same lists, and the running balance ends
    // at the current balance.
    const QStringList summaryColumns{kSymbolColumn, kNetPositionColumn, kCostBasisColumn, kRealizedColumn};
    const QStringList detailColumns = Detail()->ColumnNames();
    // The portfolio's node is chosen before both snapshots, here and after reopening, so that the
    // lists show the same view each time.
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Test")));
    const QStringList summaryBefore = Texts(Summary(), summaryColumns);
    const QStringList detailBefore = Texts(Detail(), detailColumns);
    const QString saved = out + QStringLiteral("/portfolio-session.prt");
    // With the old file gone, Save As has nothing to overwrite, and the file's existence
    // afterwards proves that this run wrote it.
    QFile::remove(saved);
    // The file dialog takes its answer from the script, so the name is queued before the command
    // runs, and once more before Open.
    script.answerFile(saved);
    window->RunCommand(ID_SAVE_AS);
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(p->m_fileInfo->IsModified());
    window->RunCommand(ID_CLOSE);
    EXPECT_EQ(window->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(Action(ID_SAVE)->isEnabled());
    script.answerFile(saved);
    window->RunCommand(ID_OPEN);
    ASSERT_NE(TreeItem(QStringLiteral("Test")), nullptr);
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Test")));
    EXPECT_EQ(Texts(Summary(), summaryColumns), summaryBefore);
    EXPECT_EQ(Texts(Detail(), detailColumns), detailBefore);
    // The reopened investments show the prices already come, not none.
    EXPECT_TRUE(Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)));
    EXPECT_NE(Cell(Summary(), "IBM", kMarketValueColumn), QStringLiteral("0.00"));
    CPortfolio* reopened = window->CurrentPortfolio();
    EXPECT_EQ(Detail()->CellText(Detail()->RowCount() - 1, Detail()->ColumnIndex(kCashBalanceColumn)),
              reopened->m_currentBalanceText);
    // Opening 1000, Buy -1055, edited Sell +515 and Withdrawal -50 give 410. Neither the cancelled
    // Buys nor the deleted Deposit may leave a trace in the sum.
    EXPECT_DOUBLE_EQ(reopened->m_currentBalance, 1000.0 - 1055.0 + 515.0 - 50.0);
    ASSERT_TRUE(host->grab().save(out + QStringLiteral("/portfolio-session.png")));
}

TEST_F(LedgeraCommands, RenamingPortfoliosAndInvestments)
{
    const QString logPath = halvtest::tempRoot() + QStringLiteral("/nyrolink-ledgera-rename.log");
    QFile::remove(logPath);
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--log", logPath});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    LogIn();
    QTemporaryDir dir;
    const QString alpha = WriteAlpha(dir);
    ListFiles({alpha, WriteBeta(dir)});
    Answer([this](const DialogRecord& r) { return Queued(r); });
    Open();
    // Portfolios come in the order of the listed files, so index 0 is Alpha. The pointer is used
    // across the renames, which change the object in place.
    CPortfolio* p = window->Portfolios()[0].get();
    // A price for IBM shows that quotes are arriving before the rename below depends on them for
    // AAPL.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)); }, kLimitMs));

    // A name another open portfolio has: asked, No keeps the old one.
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Alpha")));
    // No answer is queued, so Queued() says No to the question about the duplicate name.
    window->EditPortfolioName();
    TypeLabel(QStringLiteral("Beta"));
    EXPECT_EQ(LastText(), kDuplicateNameText.arg(QStringLiteral("Beta")));
    EXPECT_EQ(window->Tree()->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
    EXPECT_EQ(p->m_name, QStringLiteral("Alpha"));

    // An investment named like another of the portfolio: "Name In Use".
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("MSFT")));
    window->EditInvestmentName();
    // Typed in lower case on purpose: symbols are compared without regard to case, and the message
    // names the investment as it is spelled in the portfolio.
    TypeLabel(QStringLiteral("ibm"));
    EXPECT_EQ(LastCaption(), kNameInUseCaption);
    EXPECT_EQ(LastText(), kInvestmentInUseText.arg(QStringLiteral("IBM")));
    EXPECT_NE(TreeItem(QStringLiteral("MSFT")), nullptr);
    EXPECT_EQ(p->m_investments[1]->m_symbol, QStringLiteral("MSFT"));

    // A symbol that cannot go into a feed request or a section name.
    for (const char* bad : {"MS]FT", "MS FT"}) {
        window->Tree()->setCurrentItem(TreeItem(QStringLiteral("MSFT")));
        window->EditInvestmentName();
        TypeLabel(QString::fromLatin1(bad));
        EXPECT_TRUE(LastText().contains(QStringLiteral("symbol"), Qt::CaseInsensitive)) << bad;
        EXPECT_NE(TreeItem(QStringLiteral("MSFT")), nullptr) << bad;
    }

    // A symbol change: asked, then the investment and its transactions take
    // the new symbol, and its prices come.
    answers = {IDYES};
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("MSFT")));
    window->EditInvestmentName();
    TypeLabel(QStringLiteral("aapl"));
    EXPECT_EQ(LastText(), kSymbolChangeText.arg(QStringLiteral("MSFT"), QStringLiteral("AAPL")));
    // The typed "aapl" is stored in capitals. The investment keeps its place in m_investments, so
    // index 1 still finds it, while the tree sorts by name and moves AAPL ahead of IBM.
    CInvestment* renamed = p->m_investments[1].get();
    EXPECT_EQ(renamed->m_symbol, QStringLiteral("AAPL"));
    EXPECT_EQ(renamed->m_transactions.front()->m_transName, QStringLiteral("AAPL"));
    auto* alphaItem = TreeItem(QStringLiteral("Alpha"));
    EXPECT_EQ(alphaItem->child(0)->text(0), QStringLiteral("AAPL")); // sorted again
    auto logged = [&] { return halvtest::LoggedLines(logPath, feed.level1); };
    // Two steps show that the feed follows the rename: first the request for AAPL in the feed's
    // log, read afresh on each try because another process writes it, then a price in AAPL's row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().contains("wAAPL"); }, kLimitMs));
    window->Tree()->setCurrentItem(alphaItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "AAPL", kCurrentPriceColumn)); }, kLimitMs));

    // A saved portfolio renamed: Save proposes its old file name; the next
    // Save writes in place without asking.
    answers = {};
    window->Tree()->setCurrentItem(alphaItem);
    window->EditPortfolioName();
    TypeLabel(QStringLiteral("Gamma"));
    EXPECT_EQ(p->m_name, QStringLiteral("Gamma"));
    // The chosen name is that of the existing file, so replacing it is asked about and needs a
    // Yes. The rename had set m_nameChanged, which sends this Save through the file dialog; saving
    // clears it.
    answers = {IDYES}; // replace the file
    script.answerFile(alpha);
    window->RunCommand(ID_SAVE);
    const auto saves = script.shown(DialogKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.back().fileName, QStringLiteral("alpha.prt"));
    EXPECT_FALSE(p->m_nameChanged);
    // Reads the name from the disk and not from the window's object. A file that cannot be read
    // gives an empty name, which fails the comparison.
    auto fileName = [&] {
        std::vector<CPortfolio*> none;
        auto read = ReadPortfolioFile(alpha, none, nullptr);
        return read ? read->m_name : QString();
    };
    EXPECT_EQ(fileName(), QStringLiteral("Gamma"));
    window->RunCommand(ID_DELETE_INVESTMENT); // nothing chosen in the lists: refused
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("IBM")));
    answers = {IDYES};
    // Uses the investment chosen in the tree, unlike the refused command above, which found
    // nothing chosen in the lists.
    window->DeleteInvestment();
    EXPECT_EQ(TreeItem(QStringLiteral("IBM")), nullptr);
    window->RunCommand(ID_SAVE);
    // Still the one file dialog from before: this Save went to the known file.
    EXPECT_EQ(script.shown(DialogKind::SaveFile).size(), 1u);
    std::vector<CPortfolio*> none;
    auto read = ReadPortfolioFile(alpha, none, nullptr);
    ASSERT_NE(read, nullptr);
    // Counts the investments marked active and not the length of the list, so one read back as
    // inactive does no harm. Of IBM and AAPL, one is left.
    int active = 0;
    for (const auto& i : read->m_investments)
        active += i->m_active ? 1 : 0;
    EXPECT_EQ(active, 1);
}

TEST_F(LedgeraCommands, CloseAsksAndDeleteRemovesTheFile)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    const QString alpha = WriteAlpha(dir);
    // The one-step dialog, not the wizard, for the new portfolio below.
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueUseWizard, 0);
    ListFiles({alpha});
    Open();
    CPortfolio* p = window->Portfolios()[0].get();

    // A changed portfolio: Cancel keeps it open and selected.
    p->m_fileInfo->MarkChanged();
    answers = {IDCANCEL};
    window->RunCommand(ID_CLOSE);
    EXPECT_EQ(LastText(), kSaveOnCloseText.arg(QStringLiteral("Alpha")));
    EXPECT_EQ(LastCaption(), kConfirmCloseCaption);
    EXPECT_TRUE(p->m_open);
    EXPECT_EQ(window->Tree()->currentItem(), TreeItem(QStringLiteral("Alpha")));

    // One never saved: Yes opens the save dialog, cancelling it keeps it.
    ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* add = qobject_cast<AddPortDlg*>(dialog);
        ASSERT_NE(add, nullptr);
        add->NameBox()->setText(QStringLiteral("Fresh"));
        add->accept();
    });
    window->RunCommand(ID_ADD_NEW);
    CPortfolio* fresh = window->CurrentPortfolio();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_name, QStringLiteral("Fresh"));
    // Yes needs a file name, as this portfolio has none. No file answer is queued in the script,
    // so the save dialog counts as cancelled, and that must call off the close too instead of
    // dropping the portfolio.
    answers = {IDYES};
    window->RunCommand(ID_CLOSE);
    EXPECT_EQ(script.count(DialogKind::SaveFile), 1);
    EXPECT_TRUE(fresh->m_open);
    EXPECT_EQ(window->Tree()->currentItem(), TreeItem(QStringLiteral("Fresh")));
    // No closes it without saving.
    answers = {IDNO};
    window->RunCommand(ID_CLOSE);
    // The object is still read after the close, so closing may clear m_open but must not destroy
    // the portfolio while the window is open. The same holds for p after the deletion below.
    EXPECT_FALSE(fresh->m_open);
    EXPECT_EQ(TreeItem(QStringLiteral("Fresh")), nullptr);
    EXPECT_TRUE(Action(ID_SAVE)->isEnabled()); // Alpha is still open

    // Delete: asked, then the file is gone from the disk.
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Alpha")));
    // Alpha is still marked as changed, yet a single answer is enough: the last question is about
    // the deletion, and none about saving follows it.
    answers = {IDYES};
    window->RunCommand(ID_DELETE);
    EXPECT_EQ(LastText(), kDeletePortfolioText.arg(QStringLiteral("Alpha")));
    EXPECT_FALSE(QFile::exists(alpha));
    EXPECT_FALSE(p->m_open);
    EXPECT_EQ(window->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Summary()->RowCount(), 0);
    // With nothing left to close, the command shows a notice instead of a question.
    window->RunCommand(ID_CLOSE);
    EXPECT_EQ(LastText(), kSelectToCloseText);
    EXPECT_FALSE(Action(ID_SAVE)->isEnabled());
}

TEST_F(LedgeraCommands, KeysAndDoubleClicksOpenTheirDialogs)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    ListFiles({WriteAlpha(dir)});
    Open();
    // Each dialog is seen by its title and then cancelled.
    auto opens = [&](const QString& title, const std::function<void()>& input) {
        // Filled in by the watcher, which runs inside input(), so the reference to this local is
        // still good when the dialog opens. It stays empty if no dialog comes.
        QString seen;
        auto* watcher = ModalWatcher::onNextModal([&](QWidget* dialog) {
            seen = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        input();
        EXPECT_TRUE(watcher->fired()) << title.toStdString();
        EXPECT_EQ(seen, title);
    };
    auto doubleClick = [&](CPortList* list, int row) {
        ASSERT_GE(row, 0);
        const QPoint at = RowCenter(list, row);
        // A real double-click begins with a single click, which makes the row current. The
        // double-click alone would skip that step.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    Summary()->setCurrentItem(Summary()->topLevelItem(Row(Summary(), QStringLiteral("IBM"))));
    opens(QStringLiteral("Record Transaction"), [&] { QTest::keyClick(Summary(), Qt::Key_Insert); });
    opens(QStringLiteral("Record Transaction"), [&] { doubleClick(Summary(), Row(Summary(), QStringLiteral("MSFT"))); });
    // In the detail list the kind of row decides the dialog: the opening balance, a cash
    // transaction and an investment transaction have one each.
    opens(QStringLiteral("Edit Opening Cash Balance"), [&] { doubleClick(Detail(), Detail()->FindRow(kOpeningRow)); });
    opens(QStringLiteral("Edit Cash Transaction"), [&] { doubleClick(Detail(), DetailRow(QStringLiteral("Deposit"))); });
    opens(QStringLiteral("Edit Transaction"), [&] { doubleClick(Detail(), DetailRow(QStringLiteral("Buy"))); });
    window->SelectListRow(Detail(), DetailRow(QStringLiteral("Buy")));
    // Insert on an existing Buy records a new transaction, where a double-click on the same row
    // edits it.
    opens(QStringLiteral("Record Transaction"), [&] { QTest::keyClick(Detail(), Qt::Key_Insert); });

    // Edit Transaction on the opening balance refuses and selects the last row.
    window->SelectListRow(Detail(), Detail()->FindRow(kOpeningRow));
    window->RunCommand(ID_EDIT_TRANSACTION);
    EXPECT_EQ(LastText(), kSelectTransEditText);
    EXPECT_EQ(window->SelectedDetailRow(), Detail()->RowCount() - 1);

    // Delete in the summary list deletes the investment after asking.
    Summary()->setCurrentItem(Summary()->topLevelItem(Row(Summary(), QStringLiteral("MSFT"))));
    answers = {IDYES};
    QTest::keyClick(Summary(), Qt::Key_Delete);
    EXPECT_EQ(LastText(), QStringLiteral("Delete Investment MSFT and all its transactions?"));
    EXPECT_EQ(TreeItem(QStringLiteral("MSFT")), nullptr);
    EXPECT_EQ(Row(Summary(), QStringLiteral("MSFT")), -1);
    // Alpha has one Buy for IBM and one for MSFT. With no second Buy in the list, MSFT's
    // transaction went with its investment and IBM's stayed.
    EXPECT_EQ(DetailRow(QStringLiteral("Buy"), 1), -1);
    // A deletion has to mark the file for rewriting, not just as changed.
    EXPECT_TRUE(window->CurrentPortfolio()->m_fileInfo->m_rewrite);
}

// One right-click and what it should open. The menu number is compared with the menu's object
// name, and the enabled count with the size of Enabled(), so separators do not count. Adding an
// item to a menu or changing when it is enabled means changing the numbers in the table.
struct MenuCase {
    // Used as the name of the test case, so it must be unique in the table and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    const char* view;  // tree, summary, detail
    const char* where; // tree: the item; lists: the first cell of the row, "" for an empty place
    int menu;
    int enabled; // how many items are enabled
};

// TEST_P needs a fixture with a parameter. It is a class of its own so that the TEST_F tests on
// LedgeraCommands stay free of one.
class LedgeraRightClick : public LedgeraCommands, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(LedgeraRightClick, OpensTheMenuForThePlace)
{
    const MenuCase& c = GetParam();
    WithoutFeedAnswering([](const DialogRecord&) { return IDNO; });
    QTemporaryDir dir;
    ListFiles({WriteAlpha(dir)});
    Open();
    const QString view = QString::fromLatin1(c.view), where = QString::fromLatin1(c.where);
    QWidget* target = view == u"tree" ? static_cast<QWidget*>(window->Tree())
                      : view == u"summary" ? static_cast<QWidget*>(Summary())
                                           : static_cast<QWidget*>(Detail());
    // A point outside the rows. It stays like this when the case asks for an empty place in a
    // list.
    QPoint at(-1, -1);
    if (view == u"tree") {
        window->Tree()->setCurrentItem(TreeItem(where));
        at = window->Tree()->visualItemRect(TreeItem(where)).center();
    } else if (!where.isEmpty()) {
        auto* list = static_cast<CPortList*>(target);
        // Takes the first row with a cell of that text, in whichever column. Both loops stop as
        // soon as row is set, so a later match cannot replace it.
        int row = -1;
        for (int r = 0; r < list->RowCount() && row < 0; ++r)
            for (int col = 0; col < list->columnCount() && row < 0; ++col)
                if (list->CellText(r, col) == where)
                    row = r;
        ASSERT_GE(row, 0) << c.where;
        at = RowCenter(list, row);
    } else {
        // No row may be current here, or the list could still have a target for the menu of an
        // investment or a transaction.
        static_cast<CPortList*>(target)->setCurrentItem(nullptr);
    }
    QMenu* menu = RightClick(target, at);
    EXPECT_EQ(menu->objectName(), QString::number(c.menu));
    EXPECT_EQ(Enabled(menu).size(), qsizetype(c.enabled)) << Enabled(menu).join(u' ').toStdString();
    menu->close();
}

// The portfolio's menu, 170, comes up for its node, the Totals row and an empty place in the
// summary, with the same 13 items enabled. An investment gets 280 from the tree and from the
// summary alike. In the detail list the opening balance, cash rows and investment transactions
// have separate menus.
INSTANTIATE_TEST_SUITE_P(
    Places, LedgeraRightClick,
    ::testing::Values(MenuCase{"PortfolioNode", "tree", "Alpha", 170, 13},
                      MenuCase{"InvestmentNode", "tree", "IBM", 280, 4},
                      MenuCase{"InvestmentRow", "summary", "MSFT", 280, 4},
                      MenuCase{"TotalsRow", "summary", "Totals", 170, 13},
                      MenuCase{"NoRowInTheSummary", "summary", "", 170, 13},
                      MenuCase{"OpeningBalanceRow", "detail", "Opening Balance", 273, 2},
                      MenuCase{"DepositRow", "detail", "Deposit", 261, 5},
                      MenuCase{"BuyRow", "detail", "Buy", 260, 5}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(LedgeraCommands, WithNothingOpenOnlyAddNewOpenAndHelp)
{
    WithoutFeedAnswering([](const DialogRecord&) { return IDNO; });
    ListFiles({});
    Open();
    // The tree is empty, so this point lies on no item, and the menu is still the portfolio's, cut
    // down to what works without a portfolio.
    QMenu* menu = RightClick(window->Tree(), QPoint(10, 10));
    EXPECT_EQ(menu->objectName(), QStringLiteral("170"));
    EXPECT_EQ(Enabled(menu), (QStringList{"32768", "32828", "57670"}));
    menu->close();
    for (int id : CPortfolioMenus::PortfolioButtons())
        EXPECT_FALSE(Action(id)->isEnabled()) << id;
    // Commands without a target say so and change nothing.
    window->RunCommand(ID_SAVE);
    EXPECT_EQ(LastText(), kSelectToSaveText);
    window->RunCommand(ID_DELETE);
    EXPECT_EQ(LastText(), kSelectToDeleteText);
    window->RunCommand(ID_EDIT_NAME);
    EXPECT_EQ(LastText(), kSelectNameText);

    // F1 and the Help item open the portfolio topic.
    halvtest::UrlRecorder recorder;
    window->Tree()->setFocus();
    QTest::keyClick(window->Tree(), Qt::Key_F1);
    window->RunCommand(ID_HELP);
    // Both ways must have opened a page before the entries are read by index, hence the ASSERT.
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0], Corewell::HelpPageUrl(QStringLiteral("portfolio")));
    EXPECT_EQ(recorder.opened[1], recorder.opened[0]);
}

TEST_F(LedgeraCommands, ASaveOverAFileAnotherWindowSavedAsksFirst)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    const QString alpha = WriteAlpha(dir);
    ListFiles({alpha});
    Open();
    ASSERT_EQ(window->Portfolios().size(), 1u);
    CPortfolio* mine = window->Portfolios()[0].get();
    // The other window has the same file open and saves first.
    auto other = PortfolioFile::Read(alpha);
    ASSERT_TRUE(other);
    // Written through PortfolioFile and not through the window, which therefore knows nothing of
    // the new content until it compares the file at its own save.
    other->m_name = QStringLiteral("Other");
    ASSERT_TRUE(other->Save(alpha));
    const auto bytes = [&] {
        QFile file(alpha);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The whole content is kept, so that a refused save can be shown to have left the file exactly
    // as the other window wrote it.
    const QByteArray theirs = bytes();

    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Alpha")));
    mine->m_fileInfo->MarkChanged();
    // No must make SavePortfolio() return false and leave the portfolio marked as changed, so the
    // edit is not taken for saved.
    answers = {IDNO};
    EXPECT_FALSE(window->SavePortfolio());
    EXPECT_EQ(LastText(), kChangedOnDiskText.arg(alpha));
    EXPECT_EQ(bytes(), theirs);
    EXPECT_TRUE(mine->m_fileInfo->IsModified());

    answers = {IDYES};
    EXPECT_TRUE(window->SavePortfolio());
    EXPECT_EQ(PortfolioFile::Read(alpha)->m_name, QStringLiteral("Alpha"));
    // Its own save is no change to ask about.
    const int asked = script.count(DialogKind::MessageBox);
    mine->m_fileInfo->MarkChanged();
    EXPECT_TRUE(window->SavePortfolio());
    EXPECT_EQ(script.count(DialogKind::MessageBox), asked);
}

TEST_F(LedgeraCommands, SaveAsOverAnotherFileReplacesIt)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    const QString alpha = WriteAlpha(dir);
    {
        QFile file(alpha);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // A section the program does not know, added to Alpha's own file. It belongs to the
        // portfolio and has to travel with it into the new file, unlike the sections found in the
        // file being replaced.
        file.write("[Alpha Notes]\r\nKeep=mine\r\n");
    }
    ListFiles({alpha});
    Open();
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Two kinds of file to replace: one that reads as a portfolio, with an investment and notes of
    // its own, and one that is plain text. Nothing of either may be merged into the saved file.
    const struct {
        const char* what;
        QByteArray text;
    } targets[] = {
        {"another portfolio", "[Portfolio Name]\r\nPortfolio Name=Other\r\n[Portfolio Info]\r\nNumOfInvs=1\r\n"
                              "[Investment #1]\r\nInvestment Symbol=AAPL\r\n[Private Notes]\r\nPIN=1234\r\n"},
        {"a letter", "Dear bank, my PIN is 1234.\r\n"},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        // The name comes from the description, for example "another-portfolio.prt", which gives
        // each round a separate file.
        const QString target = dir.filePath(QString::fromLatin1(t.what).replace(' ', '-') + QStringLiteral(".prt"));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(t.text);
        }
        window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Alpha")));
        answers = {IDYES}; // "File ... already exists. Overwrite existing file?"
        script.answerFile(target);
        EXPECT_TRUE(window->SavePortfolioAs());
        EXPECT_EQ(script.shown(DialogKind::MessageBox).back().text, kExistsText.arg(target));
        const QByteArray saved = bytes(target);
        // "1234" occurs in both old texts, so this check covers both rounds; AAPL was in the first
        // alone.
        EXPECT_FALSE(saved.contains("1234")) << saved.constData();
        EXPECT_FALSE(saved.contains("AAPL"));
        EXPECT_TRUE(saved.startsWith("[Portfolio Name]\r\n"));
        EXPECT_TRUE(saved.contains("[Alpha Notes]\r\nKeep=mine\r\n"));
        auto read = PortfolioFile::Read(target);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->m_investments.size(), 2u);
        EXPECT_EQ(read->m_investments[1]->m_symbol, QStringLiteral("MSFT"));
    }
}

TEST_F(LedgeraCommands, ANewInvestmentCannotTakeTheSymbolOfOneLeftOut)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    const QString alpha = WriteAlpha(dir);
    // IBM's share count is no number: IBM is left out and kept.
    QByteArray text;
    {
        QFile file(alpha);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Matches IBM alone, because MSFT has 20 shares. The file is handled as bytes, so its line
        // ends stay as they were for the comparison at the end.
        text = file.readAll().replace("NumShares=100.0000", "NumShares=4,5");
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    ListFiles({alpha});
    Open();
    ASSERT_EQ(window->Portfolios().size(), 1u);
    CPortfolio* p = window->Portfolios()[0].get();
    // The unreadable investment is not among m_investments but set aside in m_kept, from where it
    // is written back on saving.
    ASSERT_EQ(p->m_kept.m_investments.size(), 1u);
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Alpha")));

    bool tried = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* names = qobject_cast<AddTransName*>(dialog);
        ASSERT_NE(names, nullptr);
        names->SymbolBox()->setText(QStringLiteral("ibm"));
        // The symbol is refused although no visible investment has it. Lower case is used to show
        // that the comparison with the left-out symbols ignores case as well.
        EXPECT_FALSE(names->AddSymbol(names->SymbolBox()->text()));
        EXPECT_EQ(LastText(), kLeftOutSymbolInUseText.arg(QStringLiteral("IBM")));
        EXPECT_EQ(LastCaption(), kNameInUseCaption);
        EXPECT_TRUE(names->InvestmentList()->findItems(QStringLiteral("IBM"), Qt::MatchFixedString).isEmpty());
        tried = true;
        // Emptied so that accept() does not find the refused symbol still in the box.
        names->SymbolBox()->clear();
        // The Record Transaction dialog that follows: a Buy of 7 at 3.25 for
        // an IBM, were there one.
        ModalWatcher::onNextModal([&](QWidget* next) {
            auto* record = qobject_cast<CRecordTransDlg*>(next);
            ASSERT_NE(record, nullptr);
            // Normally the dialog offers another symbol and is cancelled. Had an IBM been let in,
            // the Buy would be recorded and saved, and the checks of the file below would fail on
            // it.
            if (record->SymbolBox()->currentText() != QStringLiteral("IBM"))
                return record->reject();
            record->SharesBox()->setText(QStringLiteral("7"));
            record->PriceBox()->setText(QStringLiteral("3.25"));
            record->accept();
        });
        names->accept();
    });
    Action(ID_RECORD_INVESTMENT)->trigger();
    ASSERT_TRUE(tried);
    ASSERT_TRUE(window->SavePortfolio());

    // The left-out investment is in the file as it was, and read as before.
    QFile file(alpha);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Cuts out IBM's transaction section: from its header up to the next line that starts with
    // '['. The + 2 keeps the line break before that bracket and leaves the bracket out.
    const QByteArray kept = text.mid(text.indexOf("[IBM: Transaction #1]"));
    EXPECT_TRUE(saved.contains(kept.left(kept.indexOf("\r\n[") + 2)));
    PortfolioFile::Notes notes;
    auto read = PortfolioFile::Read(alpha, &notes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->m_investments.size(), 1u);
    EXPECT_EQ(read->m_investments[0]->m_symbol, QStringLiteral("MSFT"));
    // The note quotes the value that could not be read, so the "4,5" went through the save
    // unchanged.
    ASSERT_EQ(notes.leftOut.size(), 1);
    EXPECT_TRUE(notes.leftOut[0].contains(QStringLiteral("\"4,5\"")));
}

TEST_F(LedgeraCommands, ARenameToASymbolInOtherCaseIsRefused)
{
    WithoutFeedAnswering([this](const DialogRecord& r) { return Queued(r); });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.prt"));
    {
        CPortfolio p;
        p.m_name = QStringLiteral("Cased");
        Holding(p, "MSFT", {{kBuy, "01/05/2026", 10, 300}});
        // Stored in lower case, so a rename of MSFT to "IBM" differs from this symbol in case
        // alone.
        Holding(p, "ibm", {{kBuy, "01/06/2026", 50, 100}});
        ASSERT_TRUE(p.WriteFile(path));
    }
    ListFiles({path});
    Open();
    ASSERT_EQ(window->Portfolios().size(), 1u);
    CPortfolio* p = window->Portfolios()[0].get();

    // Two Yes answers are ready so that a symbol change offered by mistake would be carried out
    // and show up in the checks. With an empty queue it would be declined and go unnoticed.
    answers = {IDYES, IDYES};
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("MSFT")));
    window->EditInvestmentName();
    TypeLabel(QStringLiteral("IBM"));
    EXPECT_EQ(LastCaption(), kNameInUseCaption);
    EXPECT_EQ(LastText(), kInvestmentInUseText.arg(QStringLiteral("IBM")));
    EXPECT_NE(TreeItem(QStringLiteral("MSFT")), nullptr);
    // Its own symbol in other case: no change is asked, the symbol stays.
    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("ibm")));
    window->EditInvestmentName();
    TypeLabel(QStringLiteral("IBM"));
    EXPECT_FALSE(Shown(kSymbolChangeText.arg(QStringLiteral("ibm"), QStringLiteral("IBM"))));
    EXPECT_NE(TreeItem(QStringLiteral("ibm")), nullptr);

    window->Tree()->setCurrentItem(TreeItem(QStringLiteral("Cased")));
    p->m_fileInfo->MarkChanged();
    ASSERT_TRUE(window->SavePortfolio());
    PortfolioFile::Notes notes;
    auto read = PortfolioFile::Read(path, &notes);
    ASSERT_TRUE(read);
    // Two investments that share a symbol but for its case could not both be read back. An empty
    // list shows that neither was left out.
    EXPECT_TRUE(notes.leftOut.isEmpty()) << notes.leftOut.join('\n').toStdString();
    QStringList lots;
    for (const auto& i : read->m_investments)
        lots << i->m_symbol + QLatin1Char(' ') + i->m_netPositionText;
    // Symbols, spelling, order and share counts are as they were written at the start, so neither
    // rename attempt reached the file.
    EXPECT_EQ(lots, (QStringList{"MSFT 10.0000", "ibm 50.0000"}));
}
