// The portfolio window's wizard and properties: Add New in a fresh profile
// runs the wizard, whose portfolio comes with its investments, holding, file
// and live prices; the properties change its colours, columns and sort, reach
// the file and reopen on the page last used.
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "common/colorswatch.h"
#include "common/symbolsearch.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/mainpopup.h"
#include "controls/portfolio/window/port1ctrl.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/portpropsheet.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/portwizard.h"
#include "controls/portfolio/window/portwizfinish.h"
#include "controls/portfolio/window/portwizholdings.h"
#include "controls/portfolio/window/portwizstart.h"
#include "controls/portfolio/window/portwizsymbols.h"
#include "controls/portfolio/window/proppagecol.h"
#include "controls/portfolio/window/proppagecolor.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;

namespace {

// The longest wait for a reply from the feed. qWaitFor returns as soon as its condition holds, so
// a high limit costs time only when a test fails.
constexpr int kLimitMs = 30000;

// Drives the real portfolio window in a host widget. The settings are emptied first, which brings
// back the default of offering the wizard; a "do not show" left by an earlier test would otherwise
// open another dialog.
class LedgeraSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, kSettingsKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, v.name);
    }
    void TearDown() override
    {
        // The host goes first and takes the control inside it along, so no window is left when the
        // program instance is released. The release is skipped if the test never reached Open.
        host.reset();
        if (m_loggedIn)
            WindowBus::instance().releaseInstance(Corewell::MainProgramName());
    }
    void Open()
    {
        Corewell::IsSuiteRunning(0);
        // Set before the assertion below, so that TearDown releases the instance even when the
        // window fails to appear.
        m_loggedIn = true;
        host = std::make_unique<QWidget>();
        host->resize(900, 540);
        auto* ctrl = new CPort1Ctrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        window = ctrl->Dialog();
        ASSERT_NE(window, nullptr);
    }
    // Actions carry their command number as object name. An unknown number gives null, which the
    // callers do not check.
    QAction* Command(int id) const { return window->findChild<QAction*>(QString::number(id)); }
    static void Shot(QWidget* w, const QString& name)
    {
        QDir().mkpath(halvtest::outputDir());
        EXPECT_TRUE(w->grab().save(halvtest::outputDir() + u'/' + name)) << qUtf8Printable(name);
    }
    // Enters a symbol as a user would, with Return to add it to the list. Return must not also act
    // as Next, which the test checks by the page index after the first symbol.
    static void TypeSymbol(CPortWizSymbols* page, const QString& text)
    {
        page->SymbolBox()->setFocus();
        QTest::keyClicks(page->SymbolBox(), text);
        QTest::keyClick(page->SymbolBox(), Qt::Key_Return);
    }
    // Finds the row by the text in its first column, so the result depends on which column stands
    // first. A missing row gives an empty string, the same as an empty cell.
    QString Cell(CPortList* list, const QString& first, const QString& column) const
    {
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->CellText(row, 0) == first)
                return list->CellText(row, list->ColumnIndex(column));
        return {};
    }
    static QStringList Headers(CPortList* list)
    {
        QStringList names;
        for (int c = 0; c < list->columnCount(); ++c)
            names.append(list->headerItem()->text(c));
        return names;
    }

    bool m_loggedIn = false;
    DialogScript script;
    std::unique_ptr<QWidget> host;
    // Borrowed from the control inside host, and not to be used once host is reset.
    MainPopUp* window = nullptr;
};

TEST_F(LedgeraSheets, TheWizardCreatesSavesAndPricesAndThePropertiesReachListsAndFile)
{
    // The feed must be up before the window opens, since the symbol search and the prices further
    // down both depend on it.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wizard.prt"));
    Open();

    // An assertion that fails inside the handler leaves only the handler, not the test. The flag,
    // set near its end, tells the test that the steps before it were carried out.
    bool finished = false;
    // The handler is set before the command is triggered, because the trigger does not return
    // until the dialog has closed.
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* wizard = qobject_cast<CPortWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        wizard->StartPage()->NameBox()->setText(QStringLiteral("Wizard Growth"));
        wizard->StartPage()->BalanceBox()->setText(QStringLiteral("10000"));
        wizard->PressButton(PSBTN_NEXT);
        CPortWizSymbols* symbols = wizard->SymbolsPage();
        TypeSymbol(symbols, QStringLiteral("ibm"));
        EXPECT_EQ(wizard->GetActiveIndex(), 1);
        // The search dialog opens on top of the wizard, so its handler is set from within the
        // wizard's own, just before OnSearch.
        ModalWatcher::onNextModal([](QWidget* search) {
            // The first argument is a null pointer that is never read; its type alone tells the
            // template which widget class to look for.
            auto control = [&]<typename W>(W*, int id) { return search->findChild<W*>(QString::number(id)); };
            auto* results = control((QTreeWidget*)nullptr, CSymbolSearch::IDC_RESULTS);
            QTest::keyClicks(control((QLineEdit*)nullptr, CSymbolSearch::IDC_SEARCH_TEXT), QStringLiteral("microsoft"));
            control((QRadioButton*)nullptr, CSymbolSearch::IDC_BY_DESCRIPTION)->click();
            control((QPushButton*)nullptr, CSymbolSearch::IDC_SEARCH)->click();
            // Looks the item up anew at each call, as the results arrive while the wait is
            // running.
            auto found = [&] { return results->findItems(QStringLiteral("MSFT"), Qt::MatchExactly, 0); };
            ASSERT_TRUE(QTest::qWaitFor([&] { return !found().isEmpty(); }, kLimitMs));
            found().front()->setSelected(true);
            control((QPushButton*)nullptr, CSymbolSearch::IDC_USE_SELECTED)->click();
        });
        symbols->OnSearch();
        EXPECT_EQ(symbols->ListedSymbols(), (QStringList{"IBM", "MSFT"}));
        wizard->button(ID_WIZNEXT)->setFocus();
        wizard->PressButton(PSBTN_NEXT);
        CPortWizHoldings* holdings = wizard->HoldingsPage();
        // The page opens with the first symbol current, so the shares, price and commission below
        // are recorded for IBM and MSFT stays without a transaction.
        EXPECT_EQ(holdings->List()->currentItem()->text(), QStringLiteral("IBM"));
        holdings->SharesBox()->setText(QStringLiteral("100"));
        holdings->PriceBox()->setText(QStringLiteral("120"));
        holdings->CommissionBox()->setText(QStringLiteral("5"));
        ASSERT_TRUE(holdings->OnRecord());
        wizard->PressButton(PSBTN_NEXT);
        ASSERT_EQ(wizard->GetActiveIndex(), 3);
        // The answer has to be waiting before the click, which asks for the file name at once.
        script.answerFile(path);
        wizard->FinishPage()->SaveButton()->click();
        EXPECT_EQ(wizard->FinishPage()->FilePath(), path);
        finished = true;
        wizard->PressButton(PSBTN_FINISH);
    });
    Command(ID_ADD_NEW)->trigger();
    ASSERT_TRUE(finished);

    CPortfolio* p = window->CurrentPortfolio();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_name, QStringLiteral("Wizard Growth"));
    ASSERT_EQ(p->m_investments.size(), 2u);
    EXPECT_EQ(p->m_transCount, 1);
    // The holding is paid from the opening cash: 100 x 120 + 5 = 12005 against 10000. The balance
    // may go below zero, here to -2005.
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 10000.0 - 12005.0);
    EXPECT_EQ(p->m_filePath, path);
    // With a file chosen in the wizard the new portfolio is already saved; without one it stays
    // modified, as the other test shows.
    EXPECT_FALSE(p->m_fileInfo->IsModified());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(window->Tree()->currentItem()->childCount(), 2);
    EXPECT_TRUE(Command(ID_PROPERTIES)->isEnabled());
    // The price arrives some time after the portfolio. An empty cell and "0.0000" both count as
    // not priced yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString price = Cell(window->SummaryList(), QStringLiteral("IBM"), kCurrentPriceColumn);
            return !price.isEmpty() && price != QStringLiteral("0.0000");
        },
        kLimitMs));

    // Properties: colours, three summary columns without totals, the detail
    // list by date with its cash balance; each page shot; OK on the last.
    bool applied = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* sheet = qobject_cast<CPortPropSheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Ledgera Properties"));
        EXPECT_EQ(sheet->button(ID_APPLY_NOW)->isVisible(), false);
        Shot(sheet, QStringLiteral("portfolio-properties-1.png"));

        sheet->SetActivePage(CPortPropSheet::kColorPage);
        // The answers are used in the order given, so the three picks below must keep to tree,
        // summary, detail.
        script.answerColor(QColor(0, 0, 160)).answerColor(QColor(0, 110, 0)).answerColor(QColor(150, 0, 0));
        EXPECT_TRUE(sheet->ColorPage()->TreeSwatch()->OnPickColor());
        EXPECT_TRUE(sheet->ColorPage()->SummarySwatch()->OnPickColor());
        EXPECT_TRUE(sheet->ColorPage()->DetailSwatch()->OnPickColor());
        Shot(sheet, QStringLiteral("portfolio-properties-2.png"));

        sheet->SetActivePage(CPortPropSheet::kSummaryPage);
        CPropPageCol* summary = sheet->SummaryPage();
        QListWidget* shown = summary->DisplayedList();
        // The list removes what is selected, so the selection is built the other way round:
        // everything except the three columns to keep.
        shown->clearSelection();
        for (int row = 0; row < shown->count(); ++row) {
            const QString name = shown->item(row)->text();
            shown->item(row)->setSelected(name != kSymbolColumn && name != kCostBasisColumn
                                          && name != kCurrentPriceColumn);
        }
        summary->OnRemove();
        EXPECT_EQ(summary->Choice().DisplayedNames(), (QStringList{"Symbol", "Cost Basis", "Current Price"}));
        // With just these columns left the box for the Totals row is cleared and locked, and the
        // list and the file must both follow.
        EXPECT_FALSE(summary->CheckBox()->isEnabled());
        EXPECT_FALSE(summary->CheckBox()->isChecked());
        Shot(sheet, QStringLiteral("portfolio-properties-3.png"));

        sheet->SetActivePage(CPortPropSheet::kDetailPage);
        CPropPageCol* detail = sheet->DetailPage();
        QComboBox* sortBy = detail->SortBy();
        sortBy->setCurrentIndex(sortBy->findText(kSharesColumn));
        // Setting the index from code does not emit activated, which Qt keeps for the user's own
        // choice. Without this line the page would not hear of the new sort column.
        emit sortBy->activated(sortBy->currentIndex());
        // A running balance makes sense in date order alone, so sorting by shares clears and locks
        // the box. Going back to the date unlocks it, and the test then ticks it itself.
        EXPECT_FALSE(detail->CheckBox()->isEnabled());
        EXPECT_FALSE(detail->CheckBox()->isChecked());
        sortBy->setCurrentIndex(sortBy->findText(kDateColumn));
        emit sortBy->activated(sortBy->currentIndex());
        EXPECT_TRUE(detail->Ascending());
        EXPECT_TRUE(detail->CheckBox()->isEnabled());
        detail->CheckBox()->setChecked(true);
        Shot(sheet, QStringLiteral("portfolio-properties-4.png"));
        applied = true;
        sheet->PressButton(PSBTN_OK);
    });
    Command(ID_PROPERTIES)->trigger();
    ASSERT_TRUE(applied);

    auto* node = static_cast<QTreeWidgetItem*>(p->m_treeItem);
    EXPECT_EQ(node->foreground(0).color(), QColor(0, 0, 160));
    // The investments below the portfolio's node must take its colour too.
    EXPECT_EQ(node->child(0)->foreground(0).color(), QColor(0, 0, 160));
    EXPECT_EQ(window->SummaryList()->palette().color(QPalette::Text), QColor(0, 110, 0));
    EXPECT_EQ(window->DetailList()->palette().color(QPalette::Text), QColor(150, 0, 0));
    EXPECT_EQ(Headers(window->SummaryList()), (QStringList{"Symbol", "Cost Basis", "Current Price"}));
    // Symbol is now the first column, so a Totals row would return its own label here; an empty
    // text means that there is no such row.
    EXPECT_TRUE(Cell(window->SummaryList(), kTotalsText, kSymbolColumn).isEmpty()) << "no Totals row";
    EXPECT_TRUE(Headers(window->DetailList()).contains(kCashBalanceColumn));
    EXPECT_TRUE(p->m_fileInfo->IsModified());
    Shot(host.get(), QStringLiteral("portfolio-properties-applied.png"));

    // Saved and read back: all of it is in the file.
    window->SavePortfolio();
    EXPECT_FALSE(p->m_fileInfo->IsModified());
    const QString kept = halvtest::outputDir() + QStringLiteral("/portfolio-wizard.prt");
    // QFile::copy does not overwrite, so a copy left by an earlier run would make the next line
    // fail.
    QFile::remove(kept);
    ASSERT_TRUE(QFile::copy(path, kept));
    // Reads into a separate portfolio, so the checks below see what the file holds and not what
    // the window still has in memory.
    const auto read = ReadPortfolioFile(path, {}, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_summaryColumns->m_columnText, QStringLiteral("Symbol,Cost Basis,Current Price"));
    EXPECT_FALSE(read->m_showTotals);
    EXPECT_TRUE(read->m_showCash);
    EXPECT_EQ(read->m_detailSortKey, kDateColumn);
    EXPECT_EQ(read->m_treeColor, CColorSwatch::ToColorRef(QColor(0, 0, 160)));
    EXPECT_EQ(read->m_summaryColor, CColorSwatch::ToColorRef(QColor(0, 110, 0)));
    EXPECT_EQ(read->m_detailColor, CColorSwatch::ToColorRef(QColor(150, 0, 0)));
    ASSERT_EQ(read->m_investments.size(), 2u);
    EXPECT_EQ(read->m_transCount, 1);

    // The sheet opens on the page last used.
    int reopenedOn = -1;
    // The sheet was closed with OK on the detail page, so that page is expected now. The -1
    // remains if the handler does not get as far as reading the index.
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* sheet = qobject_cast<CPortPropSheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        reopenedOn = sheet->GetActiveIndex();
        sheet->PressButton(PSBTN_CANCEL);
    });
    Command(ID_PROPERTIES)->trigger();
    EXPECT_EQ(reopenedOn, int(CPortPropSheet::kDetailPage));
}

TEST_F(LedgeraSheets, DoNotShowMakesTheNextAddNewTheOneStepDialog)
{
    // Points the feed settings at free ports with no test feed started, so this test does without
    // prices. It has to come before Open.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    // Twenty copies of one rule are queued, so the test need not know how many boxes appear. The
    // question about missing symbols is tested first, because the rule after it would answer a
    // yes/no box with No and the wizard could not go on.
    for (int n = 0; n < 20; ++n)
        script.answerMessageBox([](const DialogRecord& r) {
            return r.text.startsWith(QStringLiteral("There are no symbols")) ? IDYES
                   : r.flags & MB_YESNO                                        ? IDNO
                                                                               : IDOK;
        });
    Open();
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* wizard = qobject_cast<CPortWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        wizard->StartPage()->NameBox()->setText(QStringLiteral("Quick"));
        wizard->PressButton(PSBTN_NEXT);
        // With no symbols there is nothing to enter holdings for, so the second Next goes from
        // page 1 straight to page 3.
        wizard->PressButton(PSBTN_NEXT);
        ASSERT_EQ(wizard->GetActiveIndex(), 3);
        wizard->FinishPage()->DontShowBox()->setChecked(true);
        wizard->PressButton(PSBTN_FINISH);
    });
    Command(ID_ADD_NEW)->trigger();
    ASSERT_NE(window->CurrentPortfolio(), nullptr);
    EXPECT_EQ(window->CurrentPortfolio()->m_name, QStringLiteral("Quick"));
    EXPECT_TRUE(window->CurrentPortfolio()->m_investments.empty());
    EXPECT_TRUE(window->CurrentPortfolio()->m_fileInfo->IsModified()) << "no file was chosen";

    bool oneStep = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        // The cast gives null for the wizard, so the flag stays false if that opens again. The
        // dialog is rejected in either case, as the trigger below would otherwise not return.
        oneStep = qobject_cast<AddPortDlg*>(dialog) != nullptr;
        static_cast<QDialog*>(dialog)->reject();
    });
    Command(ID_ADD_NEW)->trigger();
    EXPECT_TRUE(oneStep);
}

} // namespace
