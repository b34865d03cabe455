// The Workspace Manager, the application editor and their prompts.
#include "appbar/addnewworkspace.h"
#include "appbar/recentsymbols.h"
#include "appbar/selectapplications.h"
#include "appbar/selectquoteboardname.h"
#include "appbar/selectworkspaces.h"
#include "appbar/symbolpopup.h"
#include "appbar/workspaceapplications.h"
#include "appbar/workspaceinfo.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Child widgets are looked up by their control id written as an object name, so id 12 is found as
// "12". The result is null when no child of that type carries the id, and callers that do not
// check it rely on the id being right.
template <class W>
W* child(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(QString::number(id));
}

// The assertion leaves only this helper, not the calling test, so a missing button is reported and
// the test goes on. QPushButton::click runs the connected handlers before it returns, which means
// that a modal dialog opened by the button has already been closed when this function returns.
void click(QWidget* dialog, int id)
{
    QPushButton* button = child<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->text());
    return out;
}

// Rows are matched by their exact text, and a name that is not in the list is skipped without a
// failure. The order of the names has no effect: the rows are selected where they stand in the
// list.
void select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        if (names.contains(list->item(row)->text()))
            list->item(row)->setSelected(true);
}

QString screenshotPath(const QString& name)
{
    return halvtest::outputDir() + QLatin1Char('/') + name;
}

// The editor with answers for its prompts instead of the real ones.
class ScriptedEditor : public CSelectApplications {
public:
    using CSelectApplications::CSelectApplications;
    // One answer is taken from the front for each prompt, and std::nullopt plays the user who
    // cancels. At least as many answers must be queued as there will be prompts, because front()
    // on an empty deque is undefined.
    std::deque<std::optional<QString>> symbols;
    std::deque<std::optional<QString>> lists;
    // Records the kind of every symbol prompt in the order asked, including those whose answer is
    // refused or cancelled.
    QList<int> promptedKinds;

protected:
    std::optional<QString> PromptSymbol(const WorkspaceApplication& app) override
    {
        promptedKinds.append(app.recentKind);
        auto answer = symbols.front();
        symbols.pop_front();
        return answer;
    }
    std::optional<QString> PromptWatchList() override
    {
        auto answer = lists.front();
        lists.pop_front();
        return answer;
    }
};

// Replaces the name prompt and the editor by fixed answers and keeps what the manager handed to
// the editor. Unlike the queues of ScriptedEditor, an answer stays in force until the test changes
// it, and a member that was not set acts as a cancelled dialog.
class ScriptedManager : public CSelectWorkspaces {
public:
    using CSelectWorkspaces::CSelectWorkspaces;
    std::optional<QString> name;
    std::optional<Edited> edited;
    QList<int> editedCodes;
    QStringList editedParams;

protected:
    std::optional<QString> AskWorkspaceName() override { return name; }
    std::optional<Edited> EditApplications(const QList<int>& codes, const QStringList& params) override
    {
        editedCodes = codes;
        editedParams = params;
        return edited;
    }
};

// The entries and codes are parallel lists: entry i belongs to code i. The entry texts carry the
// parameter, so "Chart - IBM" with code 83 is stored as 83 with IBM.
void store(const QString& name, const QStringList& entries, const QList<int>& codes)
{
    WorkspaceInfo info;
    info.AddApplication(name, entries, codes);
    ASSERT_TRUE(info.Save());
}

} // namespace

TEST(SelectApplications, OffersEachApplicationOnceWithoutTheOldScrollingNews)
{
    CSelectApplications editor;
    const QStringList available = texts(editor.availableList());
    // The one application left out is ScrollingNews, which remains in the table for workspaces
    // that were stored with it.
    EXPECT_EQ(available.size(), WorkspaceApplications::All().size() - 1);
    EXPECT_FALSE(available.contains(QStringLiteral("ScrollingNews")));
    EXPECT_EQ(available.first(), QStringLiteral("Broadcast Message")); // sorted
    EXPECT_TRUE(texts(editor.selectedList()).isEmpty());
}

TEST(SelectApplications, EditingShowsTheWorkspaceInOrder)
{
    // Codes and parameters pair up by position: 81 with IBM, 6 with Tech, 5 with the blank, 86
    // with x, 83 with MSFT. Code 86 is the old scrolling news; it has to be dropped together with
    // its "x", or MSFT would no longer belong to 83.
    CSelectApplications editor({81, 6, 5, 86, 83}, {"IBM", "Tech", " ", "x", "MSFT"});
    EXPECT_EQ(texts(editor.selectedList()),
              (QStringList{"SnapQuote - IBM", "Watch list - Tech", "Portfolio", "Chart - MSFT"}));
    // An application without a parameter can be in a workspace only once, so it leaves the
    // available list. SnapQuote stays there because it may be added again for another symbol.
    EXPECT_FALSE(texts(editor.availableList()).contains(QStringLiteral("Portfolio")));
    EXPECT_TRUE(texts(editor.availableList()).contains(QStringLiteral("SnapQuote")));

    editor.accept();
    EXPECT_EQ(editor.Codes(), (QList<int>{81, 6, 5, 83}));
    WorkspaceInfo info;
    // AddApplication takes the parameters back out of the entry texts. "Portfolio" has none and
    // yields a blank, which keeps the four parameters in step with the four codes.
    info.AddApplication(QStringLiteral("Day"), editor.Entries(), editor.Codes());
    EXPECT_EQ(info.params, (QStringList{"IBM", "Tech", " ", "MSFT"}));
}

TEST(SelectApplications, AddAsksForParametersAndRefusesACommaWithAMessage)
{
    DialogScript script;
    ScriptedEditor editor;
    // The first answer goes to the chart and the second to the snap quote of the first Add. The
    // other two serve the later clicks: a cancelled prompt, then qqq.
    editor.symbols = {QStringLiteral("msft, ibm"), QStringLiteral("ibm [International Business Machines]"),
                      std::nullopt, QStringLiteral("qqq")};
    editor.lists = {QStringLiteral("Tech")};

    select(editor.availableList(), {"SnapQuote", "Chart", "Watch list", "Portfolio"});
    click(&editor, CSelectApplications::IDC_ADD);
    // In list order: Chart, Portfolio, SnapQuote, Watch list. The chart's
    // symbol holds a comma: refused with a message, nothing added.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.contains(QStringLiteral("comma")));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Workspaces"));
    // The refused chart does not stop the rest of the selection from being added. The snap quote's
    // answer lost its bracketed description and was put in capitals: "ibm [International Business
    // Machines]" became IBM.
    EXPECT_EQ(texts(editor.selectedList()),
              (QStringList{"Portfolio", "SnapQuote - IBM", "Watch list - Tech"}));
    // Two symbol prompts only: the chart's and then the snap quote's. The watch list is asked for
    // through PromptWatchList, and the portfolio needs no prompt.
    EXPECT_EQ(editor.promptedKinds, (QList<int>{1, 2}));
    // After an Add that brought in three entries, only the last of them is selected.
    EXPECT_EQ(editor.selectedList()->selectedItems().size(), 1);
    EXPECT_EQ(editor.selectedList()->selectedItems().first()->text(), QStringLiteral("Watch list - Tech"));

    // A parameterless application leaves the available list; a symbol one stays.
    EXPECT_FALSE(texts(editor.availableList()).contains(QStringLiteral("Portfolio")));
    // Selected once for both clicks below, so the second click also shows that a cancelled prompt
    // leaves the selection of the available list in place.
    select(editor.availableList(), {"SnapQuote"});
    click(&editor, CSelectApplications::IDC_ADD); // cancelled prompt: nothing
    click(&editor, CSelectApplications::IDC_ADD);
    EXPECT_EQ(texts(editor.selectedList()).count(QStringLiteral("SnapQuote - QQQ")), 1);

    // Remove: the portfolio goes back, the symbol entries do not.
    select(editor.selectedList(), {"Portfolio", "SnapQuote - IBM"});
    click(&editor, CSelectApplications::IDC_REMOVE);
    EXPECT_EQ(texts(editor.selectedList()), (QStringList{"Watch list - Tech", "SnapQuote - QQQ"}));
    EXPECT_TRUE(texts(editor.availableList()).contains(QStringLiteral("Portfolio")));
    // SnapQuote never left the available list, so putting it back on removal would list it twice.
    EXPECT_EQ(texts(editor.availableList()).count(QStringLiteral("SnapQuote")), 1);
}

TEST(SymbolPopup, KeepsTheRecentSymbolsOfItsKind)
{
    RecentSymbols::Add(RecentSymbols::Chart, QStringLiteral("MSFT"));
    RecentSymbols::Add(RecentSymbols::Chart, QStringLiteral("IBM"));
    CSymbolPopup prompt(QStringLiteral("Enter a Symbol for Chart"), RecentSymbols::Chart);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter a Symbol for Chart"));
    ASSERT_EQ(prompt.combo()->count(), 2);
    // MSFT was added first and IBM after it, and the history runs from the newest to the oldest.
    EXPECT_EQ(prompt.combo()->itemText(0), QStringLiteral("IBM"));
    prompt.combo()->setEditText(QStringLiteral("MSFT"));
    prompt.accept();
    EXPECT_EQ(prompt.Symbol(), QStringLiteral("MSFT"));
    // Accepting a symbol that is already in the history moves it to the front instead of adding a
    // second copy: IBM, MSFT becomes MSFT, IBM.
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::Chart), (QStringList{"MSFT", "IBM"}));

    CSymbolPopup plain(QString(), RecentSymbols::SnapQuote);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Enter a Symbol"));
    plain.accept(); // an empty text is no recent symbol
    EXPECT_TRUE(RecentSymbols::Load(RecentSymbols::SnapQuote).isEmpty());
}

TEST(SelectQuoteboardName, ListsTheWatchListsOfTheFolder)
{
    CQuoteboardReg lists;
    for (const QString& name : {QStringLiteral("Tech"), QStringLiteral("Energy")}) {
        ListFileInfo info;
        info.listName = name;
        info.symbols = {QStringLiteral("IBM"), QStringLiteral("XOM")};
        ASSERT_TRUE(lists.SaveListFileAs(name, info));
    }
    CSelectQuoteboardName chooser;
    ASSERT_EQ(chooser.combo()->count(), 2);
    // Tech was saved first, yet Energy comes first: the lists are shown by name, not in the order
    // of saving. Index 1 below is therefore Tech.
    EXPECT_EQ(chooser.combo()->itemText(0), QStringLiteral("Energy"));
    chooser.combo()->setCurrentIndex(1);
    chooser.accept();
    EXPECT_EQ(chooser.Name(), QStringLiteral("Tech"));
}

TEST(AddNewWorkspace, RefusesABackslashAndStaysOpen)
{
    DialogScript script;
    CAddNewWorkspace dialog;
    // Shown without a modal loop, so that control comes back to the test after each click and the
    // visibility tells whether the dialog accepted the name.
    dialog.show();
    auto* edit = child<QLineEdit>(&dialog, CAddNewWorkspace::IDC_NAME);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 255);
    edit->setText(QStringLiteral("Day\\Night"));
    click(&dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.contains(QStringLiteral("backslash")));
    // The flags also hold the button set; the mask leaves only the icon bits for the comparison.
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);

    // A slash is an ordinary character in a registry key name, unlike the backslash that separates
    // keys. The same dialog must accept the corrected name after the refusal.
    edit->setText(QStringLiteral("Day / Night"));
    click(&dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Name(), QStringLiteral("Day / Night"));
}

TEST(SelectWorkspaces, AddEditRemoveAndOpen)
{
    store(QStringLiteral("Morning"), {QStringLiteral("Chart - IBM")}, {83});
    store(QStringLiteral("Evening"), {QStringLiteral("Portfolio")}, {5});
    DialogScript script;
    ScriptedManager manager;
    // Morning was stored first, so this order comes from sorting. The first row is made current
    // when the manager opens.
    EXPECT_EQ(texts(manager.list()), (QStringList{"Evening", "Morning"}));
    EXPECT_EQ(manager.list()->currentItem()->text(), QStringLiteral("Evening"));

    // Add runs the editor for the new name and saves what it returns.
    manager.name = QStringLiteral("Day");
    manager.edited = {{QStringLiteral("SnapQuote - IBM"), QStringLiteral("Watch list - Tech")}, {81, 6}};
    click(&manager, CSelectWorkspaces::IDC_ADD);
    EXPECT_EQ(texts(manager.list()), (QStringList{"Day", "Evening", "Morning"}));
    EXPECT_EQ(manager.list()->currentItem()->text(), QStringLiteral("Day"));
    // A new workspace starts the editor with nothing in it, whereas Edit further down passes the
    // stored codes and parameters.
    EXPECT_TRUE(manager.editedCodes.isEmpty());
    WorkspaceInfo day;
    ASSERT_EQ(day.Load(QStringLiteral("Day")), 2);
    EXPECT_EQ(day.params, (QStringList{"IBM", "Tech"}));

    // Edit gets the stored applications; an emptied editor leaves them.
    manager.list()->setCurrentRow(2);
    // This is a confirmed editor with empty lists, not a cancelled one, which would be
    // std::nullopt. Row 2 is Morning, and its single stored application has to survive.
    manager.edited = CSelectWorkspaces::Edited{};
    click(&manager, CSelectWorkspaces::IDC_EDIT);
    EXPECT_EQ(manager.editedCodes, QList<int>{83});
    EXPECT_EQ(manager.editedParams, QStringList{"IBM"});
    WorkspaceInfo morning;
    EXPECT_EQ(morning.Load(QStringLiteral("Morning")), 1);

    // Remove asks first; No (the default) keeps it.
    manager.list()->setCurrentRow(1);
    click(&manager, CSelectWorkspaces::IDC_REMOVE);
    EXPECT_EQ(script.last()->text, QStringLiteral("Are you sure you want to delete this Workspace?"));
    EXPECT_EQ(script.last()->flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // The first click had no queued answer and so got the default button, No. All three workspaces
    // are still listed, and only the Yes queued next deletes Evening.
    EXPECT_EQ(texts(manager.list()).size(), 3);
    script.answerMessageBox(IDYES);
    click(&manager, CSelectWorkspaces::IDC_REMOVE);
    EXPECT_EQ(texts(manager.list()), (QStringList{"Day", "Morning"}));
    EXPECT_EQ(WorkspaceInfo::WorkspaceNames(), (QStringList{"Day", "Morning"}));

    // Edit without a selection.
    manager.list()->clearSelection();
    // clearSelection leaves the current item as it was, so that has to be reset too before the
    // manager can count as having no choice.
    manager.list()->setCurrentItem(nullptr);
    // The two delete questions were recorded as well; without this the count below would include
    // them.
    script.clearShown();
    click(&manager, CSelectWorkspaces::IDC_EDIT);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Please select a Workspace to edit!"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Workspaces"));

    manager.list()->setCurrentRow(1);
    click(&manager, IDOK);
    EXPECT_EQ(manager.result(), QDialog::Accepted);
    EXPECT_EQ(manager.SelectedWorkspace(), QStringLiteral("Morning"));
}

TEST(SelectWorkspaces, TheRealDialogsOneInsideTheOther)
{
    // Manager -> Add -> name -> editor -> Add -> symbol prompt, as the user goes.
    CSelectWorkspaces manager;
    bool named = false, edited = false, prompted = false;
    ModalWatcher* inName = nullptr;
    // The watcher must exist before DoModal, which blocks until the manager is closed. Its
    // callback then plays the user inside that modal loop.
    ModalWatcher watchManager([&](QWidget* dialog) {
        // Each inner watcher is set up before the click that opens its dialog, because that click
        // returns only after the dialog has closed. The steps therefore nest: the symbol prompt
        // ends first, then the editor, then the name dialog, and only then does the click on Add
        // return.
        inName = ModalWatcher::onNextModal([&](QWidget* nameDialog) {
            child<QLineEdit>(nameDialog, CAddNewWorkspace::IDC_NAME)->setText(QStringLiteral("Swing"));
            named = true;
            ModalWatcher::onNextModal([&](QWidget* editorWidget) {
                auto* editor = static_cast<CSelectApplications*>(editorWidget);
                select(editor->availableList(), {"Chart"});
                ModalWatcher::onNextModal([&](QWidget* prompt) {
                    child<QComboBox>(prompt, CSymbolPopup::IDC_SYMBOL)->setEditText(QStringLiteral("ibm"));
                    prompted = true;
                    click(prompt, IDOK);
                });
                click(editor, CSelectApplications::IDC_ADD);
                edited = true;
                click(editor, IDOK);
            });
            click(nameDialog, IDOK);
        });
        click(dialog, CSelectWorkspaces::IDC_ADD);
        // No row is chosen here: the workspace just added is already the current one, so OK opens
        // Swing.
        click(dialog, IDOK);
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    // The flags show that each inner dialog was really reached; a callback that did not run would
    // leave its flag false.
    EXPECT_TRUE(named && edited && prompted);
    EXPECT_EQ(manager.SelectedWorkspace(), QStringLiteral("Swing"));
    WorkspaceInfo swing;
    ASSERT_EQ(swing.Load(QStringLiteral("Swing")), 1);
    EXPECT_EQ(swing.applications, QList<int>{83});
    EXPECT_EQ(swing.params, QStringList{"IBM"});
    // The history keeps the symbol as it was typed, while the workspace stores it in capitals.
    EXPECT_EQ(RecentSymbols::Load(RecentSymbols::Chart), QStringList{"ibm"});
}

TEST(WorkspaceScreenshots, ManagerAndEditor)
{
    store(QStringLiteral("Day Trading"), {QStringLiteral("SnapQuote - IBM"), QStringLiteral("Chart - MSFT")}, {81, 83});
    store(QStringLiteral("Options Desk"), {QStringLiteral("Option Chains - IBM")}, {16});
    store(QStringLiteral("Overnight"), {QStringLiteral("Watch list - Tech"), QStringLiteral("News")}, {6, 13});

    CSelectWorkspaces manager;
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    EXPECT_TRUE(manager.grab().save(screenshotPath(QStringLiteral("workspace-manager.png"))));

    // The blanks stand for the portfolio and the news, which have no parameter, and keep the five
    // parameters in line with the five codes.
    CSelectApplications editor({81, 83, 6, 5, 13}, {"IBM", "MSFT", "Tech", " ", " "});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // What is checked is that the picture could be written. Its look is not compared with
    // anything.
    EXPECT_TRUE(editor.grab().save(screenshotPath(QStringLiteral("workspace-editor.png"))));
}
