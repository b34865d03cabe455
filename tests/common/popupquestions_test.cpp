// Every question a window hosted in a popup can ask, asked against nyrolink
// and then the popup closed as the bar's close-all closes it (DestroyWindow)
// while the question shows, and the question answered after: the question
// ends unanswered, the process goes on, and the window goes only once its
// code has returned.
#include "common/halvregbase.h"
#include "common/popupdialog.h"
#include "common/symbolsearch.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "feedwire/suitecontrols.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/runningcode.h"
#include "portfolio/prtfixture.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "support/windowcommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTreeWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Whether a label of the popup shows a text matching the pattern.
bool showsText(const QWidget* popup, const QString& pattern)
{
    const QRegularExpression re(pattern);
    for (const QLabel* label : popup->findChildren<QLabel*>())
        if (re.match(label->text()).hasMatch())
            return true;
    return false;
}

QAction* command(const QWidget* popup, int id)
{
    return halvtest::enabledCommand(popup, id);
}

// The button of the id on the page that shows.
void click(const QWidget* dialog, int id)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>(QString::number(id)))
        if (button->isVisible() && button->isEnabled())
            return button->click();
    FAIL() << "no button " << id;
}

// What is done in one dialog on the way to the question.
using Step = std::function<void(QWidget* dialog)>;

Step clickStep(int id)
{
    return [id](QWidget* dialog) { click(dialog, id); };
}

// The portfolio's wizard as far as its symbols page.
void toTheSymbolsPage(QWidget* wizard)
{
    auto* name = wizard->findChild<QLineEdit*>(QStringLiteral("304"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Growth"));
    click(wizard, 0x3024); // Next
}

struct Question {
    const char* name;
    SuiteControl control;
    const char* symbol;
    bool getData;          // Enter in the symbol box first, as the user asks for the data
    const char* readyText; // a label matching it shows once the window can ask
    int commandId;         // the command that asks
    std::vector<Step> steps; // in each dialog on the way to the question
    const char* asks;      // the dialog's class, or a message box's caption
    bool box = false;      // a message box
};

// A portfolio file listed for the window to open, and offered again by
// Open: it is in use.
QString listPortfolioFile()
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/Retirement.prt");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(halvtest::kWorkedExamplePrt);
    using namespace halv::portfolio;
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueFileCount, 1);
    RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(1), path);
    return path;
}

const Question kQuestions[] = {
    {"time and sales, Save to File", SuiteControl::TimeAndSales, "IBM", false, "^Displaying", 205, {},
     "halv::CCSVOptionsDlg"},
    {"time and sales, Symbol Search", SuiteControl::TimeAndSales, "IBM", false, "", 201, {}, "CSymbolSearch"},
    {"option chains, export", SuiteControl::OptionChains, "IBM", true, "\\d+ Calls", 205, {},
     "halv::CCSVOptionsDlg"},
    {"option chains, Symbol Search", SuiteControl::OptionChains, "IBM", false, "", 201, {}, "CSymbolSearch"},
    {"market depth, Symbol Search", SuiteControl::MarketDepth, "IBM", false, "", 32778, {}, "CSymbolSearch"},
    {"snap quote, Symbol Search", SuiteControl::SnapQuote, "IBM", false, "", 234, {}, "CSymbolSearch"},
    {"chart, Symbol Search", SuiteControl::Chart, "IBM", false, "", 774, {}, "CSymbolSearch"},
    {"portfolio, Symbol Search of Record Investment", SuiteControl::Portfolio, "", false, "", 32818,
     {clickStep(413)}, "CSymbolSearch"},
    {"portfolio, Symbol Search of the new portfolio's wizard", SuiteControl::Portfolio, "", false, "", 32768,
     {[](QWidget* wizard) {
         toTheSymbolsPage(wizard);
         click(wizard, 60);
     }},
     "CSymbolSearch"},
    {"portfolio, Open of a file in use", SuiteControl::Portfolio, "", false, "", 32828, {}, "File In Use", true},
};

class PopupAsks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Corewell::IsSuiteRunning(0); }
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        const QDir controls(QStringLiteral(HALV_CONTROLS_DIR));
        for (const QString& file : controls.entryList({QStringLiteral("*.so")}, QDir::Files))
            ControlHost::registerServer(controls.filePath(file));
    }
    // The control in a popup as the bar opens it.
    CPopupDialog* open(SuiteControl control, const char* symbol)
    {
        const auto& entry = SuiteControls::entry(control);
        auto* popup = new CPopupDialog(CPopupDialog::LinkedRequest(control, QString::fromLatin1(entry.caption),
                                                                   QString::fromLatin1(symbol)));
        return popup->Create() ? popup : nullptr;
    }
    // Closes the popup as the bar's close-all does, while its question shows.
    void closeAsTheBarDoes()
    {
        m_popup->DestroyWindow();
        m_keptWhileAsking = m_alive && m_popup->isVisible() && !m_popup->isDestroyed();
    }
    // A new portfolio, "Growth", made with the wizard and not saved.
    void makeNewPortfolio()
    {
        ModalWatcher::onNextModal([](QWidget* wizard) {
            toTheSymbolsPage(wizard);
            click(wizard, 0x3024); // no symbols: Yes goes to the last page
            click(wizard, 0x3025); // Finish
        });
        QAction* add = command(m_popup, 32768);
        ASSERT_TRUE(add);
        add->trigger();
    }
    // Watches the control's end, which must come after its code returned.
    void watchTheEnd()
    {
        m_alive = m_popup;
        m_control = m_popup->control();
        ASSERT_TRUE(m_control);
        QObject::connect(m_control, &QObject::destroyed, [this] { m_goneUnderItsCode = !m_returned; });
    }
    // The window's code has returned: it is there until then, and goes after.
    void expectTheWindowGoesAfterItsCode()
    {
        EXPECT_TRUE(m_keptWhileAsking) << "the window was closed under its open question";
        EXPECT_FALSE(m_goneUnderItsCode) << "the window was freed while its code still ran";
        ASSERT_TRUE(m_alive);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_alive.isNull(); }, halvtest::kWaitLimitMs));
        EXPECT_TRUE(m_control.isNull());
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"}};
    CPopupDialog* m_popup = nullptr;
    QPointer<CPopupDialog> m_alive;
    QPointer<QWidget> m_control;
    bool m_returned = false;
    bool m_goneUnderItsCode = false;
    bool m_keptWhileAsking = false;
};

class PopupQuestions : public PopupAsks, public ::testing::WithParamInterface<Question> {};

void PrintTo(const Question& q, std::ostream* out)
{
    *out << q.name;
}

TEST_P(PopupQuestions, ClosedWhileItAsksTheWindowGoesAfterItsCode)
{
    const Question& q = GetParam();
    DialogScript script;
    QString inUse;
    if (q.control == SuiteControl::Portfolio)
        inUse = listPortfolioFile();
    m_popup = open(q.control, q.symbol);
    ASSERT_TRUE(m_popup);
    watchTheEnd();
    if (q.getData) {
        auto* box = m_popup->findChild<QComboBox*>();
        ASSERT_TRUE(box && box->lineEdit());
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    if (*q.readyText)
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsText(m_popup, QString::fromLatin1(q.readyText)); }, 30000));
    QAction* ask = command(m_popup, q.commandId);
    ASSERT_TRUE(ask);

    QString asked;
    if (q.box) {
        script.answerFile(inUse);
        script.answerMessageBox([&](const DialogRecord& box) {
            asked = box.caption;
            closeAsTheBarDoes();
            return IDOK;
        });
    }
    // Each dialog on the way, then the question: closed, then answered.
    std::function<void(std::size_t)> watch = [&](std::size_t step) {
        ModalWatcher::onNextModal([&, step](QWidget* dialog) {
            if (step < q.steps.size()) {
                watch(step + 1);
                q.steps[step](dialog);
                return;
            }
            asked = QString::fromLatin1(dialog->metaObject()->className());
            closeAsTheBarDoes();
            EXPECT_FALSE(dialog->isVisible()) << "the close did not end the question";
            if (auto* ok = dialog->findChild<QAbstractButton*>(QString::number(IDOK)))
                ok->click();
        });
    };
    if (!q.box || !q.steps.empty())
        watch(0);
    // As a click in the window: its code runs from an event of its own.
    QMetaObject::invokeMethod(ask, [&] {
        ask->trigger();
        m_returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_returned; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(asked, QString::fromLatin1(q.asks));
    expectTheWindowGoesAfterItsCode();
}

// The portfolio asks to save a new, changed portfolio when the user closes
// it, and the bar's close-all comes while it asks. The box the close ended
// is no No: the close the window cannot stop asks once more (Yes, then the
// save dialog's Cancel) and the edits are kept in a recovery copy.
TEST_F(PopupAsks, ThePortfoliosSaveQuestionAtTheBarsCloseAll)
{
    DialogScript script;
    const QString copy = CHalvRegBase().GetBaseFolder() + QStringLiteral("/Growth (recovered).prt");
    QFile::remove(copy);
    QDir().mkpath(CHalvRegBase().GetBaseFolder()); // where a portfolio without a file keeps its copy
    m_popup = open(SuiteControl::Portfolio, "");
    ASSERT_TRUE(m_popup);
    watchTheEnd();
    makeNewPortfolio();
    bool asked = false;
    script.answerMessageBox([&](const DialogRecord& box) {
        if (!box.text.startsWith(QStringLiteral("Save changes before closing")))
            return Dialogs::defaultAnswer(box.flags);
        asked = true;
        closeAsTheBarDoes();
        return IDNO;
    });
    QMetaObject::invokeMethod(m_popup, [&] {
        m_popup->close();
        m_returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_returned; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(asked);
    expectTheWindowGoesAfterItsCode();
    QStringList boxes;
    std::vector<int> answers;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox)) {
        boxes << r.text;
        if (r.text == QStringLiteral("Save changes before closing Ledgera Growth?"))
            answers.push_back(r.result);
    }
    EXPECT_EQ(answers, (std::vector<int>{IDENDED, IDYES})) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(copy)) << "the edits were lost; asked: " << boxes.join(u'|').toStdString();
}

// A close the window cannot stop (the bar's close-all after a lost feed) of
// a new portfolio never saved: Yes to save, then Cancel in the save dialog.
// The close asks once, shows one save dialog, and keeps the edits in a
// recovery copy before the window goes.
TEST_F(PopupAsks, AForcedCloseOfAChangedPortfolioAsksOnceAndKeepsARecoveryCopy)
{
    DialogScript script;
    const QString copy = CHalvRegBase().GetBaseFolder() + QStringLiteral("/Growth (recovered).prt");
    QFile::remove(copy);
    QDir().mkpath(CHalvRegBase().GetBaseFolder()); // where a portfolio without a file keeps its copy
    m_popup = open(SuiteControl::Portfolio, "");
    ASSERT_TRUE(m_popup);
    m_alive = m_popup;
    makeNewPortfolio();
    script.clearShown();

    script.answerMessageBox([](const DialogRecord& box) {
        return box.text.startsWith(QStringLiteral("Save changes before closing")) ? IDYES
                                                                                  : Dialogs::defaultAnswer(box.flags);
    });
    script.cancelFile();
    m_popup->DestroyWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_alive.isNull(); }, halvtest::kWaitLimitMs));

    QStringList boxes;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        boxes << r.text;
    EXPECT_EQ(boxes.filter(QStringLiteral("Save changes before closing Ledgera Growth?")).size(), 1)
        << boxes.join(u'|').toStdString();
    EXPECT_EQ(script.count(DialogKind::SaveFile), 1);
    EXPECT_TRUE(QFile::exists(copy)) << "no recovery copy at " << copy.toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("(recovered)")).size(), 1) << boxes.join(u'|').toStdString();
}

// Symbol Search answered as a user does: by symbol, the symbol's row chosen
// and "Use Selected Symbol".
void chooseSymbol(QWidget* dialog, const QString& symbol)
{
    auto* bySymbol = dialog->findChild<QRadioButton*>(QString::number(CSymbolSearch::IDC_BY_SYMBOL));
    auto* text = dialog->findChild<QLineEdit*>(QString::number(CSymbolSearch::IDC_SEARCH_TEXT));
    auto* results = dialog->findChild<QTreeWidget*>(QString::number(CSymbolSearch::IDC_RESULTS));
    ASSERT_TRUE(bySymbol && text && results);
    bySymbol->click();
    text->setText(symbol);
    click(dialog, CSymbolSearch::IDC_SEARCH);
    QTreeWidgetItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < results->topLevelItemCount() && !row; ++i)
            if (results->topLevelItem(i)->text(0) == symbol)
                row = results->topLevelItem(i);
        return row != nullptr;
    }, halvtest::kWaitLimitMs)) << "the search found no " << symbol.toStdString();
    row->setSelected(true);
    click(dialog, CSymbolSearch::IDC_USE_SELECTED);
}

QString symbolShown(const CPopupDialog* popup)
{
    const auto* box = popup->findChild<QComboBox*>();
    return box ? box->currentText() : QString();
}

// Time and sales and the snap quote in one process, each with its Symbol
// Search. While the first is open the user cannot open the second: it
// blocks every window. Answered, the first window shows the symbol at once.
TEST_F(PopupAsks, SymbolSearchInTwoWindowsTheUserCannotOpenTheSecondAndTheFirstAnswerShowsAtOnce)
{
    DialogScript script;
    CPopupDialog* sales = open(SuiteControl::TimeAndSales, "IBM");
    CPopupDialog* snap = open(SuiteControl::SnapQuote, "IBM");
    ASSERT_TRUE(sales && snap);
    QPointer<CPopupDialog> salesAlive(sales), snapAlive(snap);
    QAction* salesSearch = command(sales, 201);
    QAction* snapSearch = command(snap, 234);
    ASSERT_TRUE(salesSearch && snapSearch);
    QWidget* snapButton = nullptr;
    for (QObject* o : snapSearch->associatedObjects())
        if (auto* w = qobject_cast<QAbstractButton*>(o); w && w->isVisible() && w->window() == snap)
            snapButton = w;
    ASSERT_TRUE(snapButton) << "the snap quote shows no Symbol Search button";

    bool second = false;
    QElapsedTimer answered;
    ModalWatcher::onNextModal([&](QWidget* first) {
        EXPECT_EQ(QApplication::activeModalWidget(), first);
        EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);
        // The snap quote's button clicked as the window system brings it: a
        // second question would open inside this one's loop.
        // It would open and run inside the click: watched only meanwhile.
        const ModalWatcher watcher([&](QWidget* dialog) {
            second = true;
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QTest::mouseClick(snap->windowHandle(), Qt::LeftButton, {}, snapButton->mapTo(snap, snapButton->rect().center()));
        EXPECT_FALSE(second) << "the snap quote asked while the time and sales question was open";
        chooseSymbol(first, QStringLiteral("MSFT"));
        answered.start();
    });
    QMetaObject::invokeMethod(salesSearch, [&] {
        salesSearch->trigger();
        m_returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.isValid(); }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return symbolShown(sales) == QStringLiteral("MSFT"); }, 1000))
        << "time and sales still shows " << symbolShown(sales).toStdString();
    EXPECT_LT(answered.elapsed(), 1000);
    EXPECT_TRUE(m_returned);
    EXPECT_EQ(symbolShown(snap), QStringLiteral("IBM"));
    sales->DestroyWindow();
    snap->DestroyWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !salesAlive && !snapAlive; }, halvtest::kWaitLimitMs));
}

// The same two questions nested as code asks them (a timer of the snap
// quote runs while time and sales asks). The snap quote's question is its
// own: time and sales closed from outside ends its own question and hides
// at once, the snap quote's question stays open and its answer shows at
// once; time and sales goes once its code has returned.
TEST_F(PopupAsks, ANestedQuestionOfAnotherWindowOutlivesTheClosedWindowsOwn)
{
    DialogScript script;
    CPopupDialog* sales = open(SuiteControl::TimeAndSales, "IBM");
    CPopupDialog* snap = open(SuiteControl::SnapQuote, "IBM");
    ASSERT_TRUE(sales && snap);
    m_popup = sales;
    watchTheEnd();
    QPointer<CPopupDialog> snapAlive(snap);
    QAction* salesSearch = command(sales, 201);
    QAction* snapSearch = command(snap, 234);
    ASSERT_TRUE(salesSearch && snapSearch);

    bool snapReturned = false;
    bool checked = false;
    ModalWatcher::onNextModal([&](QWidget* first) {
        QPointer<QWidget> salesQuestion(first);
        ModalWatcher::onNextModal([&, salesQuestion](QWidget* second) {
            EXPECT_EQ(QApplication::activeModalWidget(), second);
            sales->DestroyWindow();
            EXPECT_TRUE(m_alive && !sales->isDestroyed()) << "the window went under its open question";
            EXPECT_FALSE(salesQuestion && salesQuestion->isVisible()) << "the close did not end its question";
            EXPECT_FALSE(sales->isVisible()) << "the closed window still shows under the other's question";
            EXPECT_TRUE(second->isVisible()) << "the other window's question ended with it";
            checked = true;
            chooseSymbol(second, QStringLiteral("MSFT"));
        });
        QMetaObject::invokeMethod(snapSearch, [&] {
            snapSearch->trigger();
            snapReturned = true;
        }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(salesSearch, [&] {
        salesSearch->trigger();
        m_returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapReturned; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(checked);
    EXPECT_EQ(symbolShown(snap), QStringLiteral("MSFT"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_returned; }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_alive.isNull(); }, halvtest::kWaitLimitMs));
    EXPECT_FALSE(m_goneUnderItsCode) << "the window was freed while its code still ran";
    ASSERT_TRUE(snapAlive);
    snap->DestroyWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snapAlive; }, halvtest::kWaitLimitMs));
}

// Time and sales' CSV Options opened and cancelled, then a question of
// another window (the bar's at a lost link) asked and answered: nothing of
// either question stays behind. The window is not blocked, disabled or
// still asking; it takes the keyboard at once and a right click shows its
// menu.
TEST_F(PopupAsks, AQuestionThatEndedLeavesNothingBehind)
{
    DialogScript script;
    CPopupDialog* sales = open(SuiteControl::TimeAndSales, "IBM");
    ASSERT_TRUE(sales);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsText(sales, QStringLiteral("^Displaying")); }, 30000));
    QWidget* list = sales->control();
    ASSERT_TRUE(list);
    QWindow* window = sales->windowHandle();
    ASSERT_TRUE(window);
    QWindow* const transientBefore = window->transientParent();
    const int depthBefore = RunningCode::depth();

    // What the user can do with the window now.
    const auto usable = [&] {
        SCOPED_TRACE("after the questions");
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_FALSE(QGuiApplication::modalWindow());
        EXPECT_FALSE(Dialogs::asksIn(sales));
        EXPECT_FALSE(RunningCode::runsIn(sales));
        EXPECT_EQ(RunningCode::depth(), depthBefore);
        EXPECT_EQ(window->transientParent(), transientBefore);
        EXPECT_TRUE(sales->isEnabled());
        EXPECT_TRUE(list->isEnabled());
        EXPECT_FALSE(sales->testAttribute(Qt::WA_Disabled));
        EXPECT_EQ(window->modality(), Qt::NonModal);
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        sales->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sales, 1000)) << "the window did not take the keyboard";
        // A right click as the window system brings it.
        const QPoint at = list->mapTo(sales, list->rect().center());
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }, 1000)) << "a right click showed no menu";
        if (menu)
            menu->close();
    };

    QAction* save = command(sales, 205);
    ASSERT_TRUE(save);
    bool cancelled = false;
    ModalWatcher::onNextModal([&](QWidget* options) {
        EXPECT_STREQ(options->metaObject()->className(), "halv::CCSVOptionsDlg");
        click(options, IDCANCEL);
        cancelled = true;
    });
    bool returned = false;
    QMetaObject::invokeMethod(save, [&] {
        save->trigger();
        returned = true;
    }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(cancelled);
    usable();

    // Another window's question, as the bar's at a lost link.
    QWidget bar;
    bar.show();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Halv"), QStringLiteral("Close all?"),
                    QMessageBox::Yes | QMessageBox::No, &bar);
    bool blocked = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        blocked = QApplication::activeModalWidget() == dialog && dialog->windowModality() == Qt::ApplicationModal;
        box.button(QMessageBox::No)->click();
    });
    Dialogs::execModal(box);
    EXPECT_TRUE(blocked);
    usable();
    sales->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, PopupQuestions, ::testing::ValuesIn(kQuestions),
                         [](const ::testing::TestParamInfo<Question>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return name.toStdString();
                         });

} // namespace
