// The new-list wizard, the column chooser, backups and exports in the watch
// list program, live against the simulated feed client. Leaves the wizard's
// list, the three exports and the dialogs' pictures in build/test-output.
#include "common/bkpropertysheet.h"
#include "common/sponsorbanner.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/windowbus.h"
#include "quoteboard/app/cellsettings.h"
#include "quoteboard/app/columndlg.h"
#include "quoteboard/app/directorydlg.h"
#include "quoteboard/app/gridsettings.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardapp.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/app/quotedata.h"
#include "quoteboard/app/warningdlg.h"
#include "quoteboard/app/wiznewqbcontent.h"
#include "quoteboard/app/wiznewqbfinish.h"
#include "quoteboard/app/wiznewqbstart.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/quoteboardfixture.h"
#include "support/testfeed.h"
#include "support/qtprint.h"
#include "support/notregularfiles.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace halv;

namespace {

// The dialogs' controls carry their numeric id as object name, so a test finds them without access
// to members. The ASSERT leaves only this helper, and click() does nothing on a disabled button,
// so callers check the effect and not the press.
void Click(QWidget* dialog, int id)
{
    auto* button = dialog->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Gives null when the dialog has no such edit. Callers use the result at once, so the id has to
// belong to the page in hand.
QLineEdit* Edit(QWidget* dialog, int id)
{
    return dialog->findChild<QLineEdit*>(QString::number(id));
}

QStringList ListTexts(QWidget* dialog, int id)
{
    QStringList texts;
    auto* list = dialog->findChild<QListWidget*>(QString::number(id));
    // A missing list ends the loop at once and gives no texts, so it looks the same as an empty
    // one.
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void Shot(QWidget* widget, const QString& name)
{
    // grab() paints the widget into a pixmap by itself, and the suffix of the name picks the
    // picture format. The output folder must exist, or the save fails and the check reports the
    // name.
    EXPECT_TRUE(widget->grab().save(halvtest::outputDir() + QLatin1Char('/') + name)) << qUtf8Printable(name);
}

// The text "<missing>" stands for a file that can't be opened, so that it differs from an empty
// file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Types an item of the kind and presses "&Add".
void AddItem(QWidget* content, const QString& text, bool annotation)
{
    // The kind is chosen before Add is pressed, since it decides how the text is taken: "ibm"
    // becomes the symbol IBM, "Markets" the annotation "#Markets". Setting the kind each time
    // keeps an item from inheriting the one before it.
    Click(content, annotation ? CWizNewQBContent::kAnnotationKindId : CWizNewQBContent::kSymbolKindId);
    Edit(content, CWizNewQBContent::kTextId)->setText(text);
    Click(content, CWizNewQBContent::kAddId);
}

// These tests build the wizard's pages and the column chooser directly, without the list program.
// The temporary folder plays the user's list folder and is new for each test, so a name taken in
// one is free in the next.
class NewListWizard : public ::testing::Test {
protected:
    void SetUp() override { columns.Initialise(); }
    QTemporaryDir lists;
    CColumnMap columns;
};

// A list program started with a new list, on the shared fixture.
class QuoteboardLists : public halvtest::quoteboard::Quoteboard {
protected:
    void SetUp() override
    {
        Quoteboard::SetUp();
        app = &Start({});
    }
    CQuoteboardDoc& Doc() { return *app->Document(); }
    // The column is looked up by name at each call, because its position depends on which columns
    // the list shows.
    QString Cell(int row, const char* column) { return Quoteboard::Cell(*app, row, Column(Doc(), column)); }
    // Runs File New through the wizard: the name, the items, then the
    // column chooser's action when given, and "&Finished".
    void MakeList(const QString& name, const std::vector<std::pair<QString, bool>>& items,
                  const ModalWatcher::Action& chooseColumns = {})
    {
        // Set in the innermost handler only, so the check at the end proves that all three pages
        // came up. Without it, a wizard that stopped early would skip the handlers and their
        // checks unnoticed.
        bool finished = false;
        // A modal dialog blocks the call that opens it, so each handler is registered before the
        // press that brings up its dialog. From outside in they deal with the name page, the
        // content page and the finish page.
        ModalWatcher::onNextModal([&](QWidget* start) {
            Edit(start, CWizNewQBStart::kNameId)->setText(name);
            ModalWatcher::onNextModal([&](QWidget* content) {
                for (const auto& [text, annotation] : items)
                    AddItem(content, text, annotation);
                // The chooser runs to its end inside the Click on Modify. Only after that is the
                // handler for the finish page registered; in the other order the two would wait at
                // once and the chooser could be given the wrong one.
                if (chooseColumns) {
                    ModalWatcher::onNextModal(chooseColumns);
                    Click(content, CWizNewQBContent::kModifyId);
                }
                ModalWatcher::onNextModal([&](QWidget* finish) {
                    finished = true;
                    Click(finish, IDOK);
                });
                Click(content, IDOK);
            });
            Click(start, IDOK);
        });
        // Returns when the wizard has ended, so the locals and arguments that the handlers hold by
        // reference are still alive whenever one of them runs.
        Doc().OnNewDocument();
        EXPECT_TRUE(finished);
    }

    CQuoteboardApp* app = nullptr;
};

} // namespace

TEST_F(NewListWizard, TheNameKeepsItsCaretAndAnEmptyOrTakenNameStays)
{
    // An empty file is enough, since only its name counts.
    QFile taken(lists.filePath("Tech.wat"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    CWizNewQBStart start(lists.path(), columns);
    // No library exists at this path, so the page keeps the program's own banner and the picture
    // does not depend on what is installed.
    start.SetSponsorLibrary(QStringLiteral("/nonexistent/halvsponsors.so"));
    start.show();
    QLineEdit* name = Edit(&start, CWizNewQBStart::kNameId);
    // Typed key by key, so the name is filtered after each one: the colon goes as soon as it is
    // typed and the caret stays at 4 for the "S". Ten characters remain, with the caret behind
    // them.
    QTest::keyClicks(name, QStringLiteral("Tech:Stocks?"));
    EXPECT_EQ(name->text(), QStringLiteral("TechStocks"));
    EXPECT_EQ(name->cursorPosition(), 10);
    // QLineEdit::setText moves the caret to the end, so a filter that only wrote the cleaned text
    // back would leave it at 10. It has to be put back to 4, where the refused "/" was typed.
    name->setCursorPosition(4);
    QTest::keyClicks(name, QStringLiteral("/"));
    EXPECT_EQ(name->text(), QStringLiteral("TechStocks"));
    EXPECT_EQ(name->cursorPosition(), 4);
    Shot(&start, QStringLiteral("quoteboard-wizard-start.png"));

    // An empty name gets the same message as a taken one, and "TECH" clashes with "Tech.wat"
    // although the case differs.
    for (const QString& refused : {QString(), QStringLiteral("Tech"), QStringLiteral("TECH")}) {
        // A new script for each name, so that its count of message boxes starts at zero.
        DialogScript script;
        name->setText(refused);
        start.OnNext();
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << qUtf8Printable(refused);
        EXPECT_EQ(script.last()->text,
                  QStringLiteral("A Watch List by this name already exists!\n\nPlease enter a new name before continuing."));
        EXPECT_EQ(script.last()->caption, QStringLiteral("Add Watch List Wizard"));
        EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
        // The page is still open and has no result, so the user can correct the name and go on
        // from there.
        EXPECT_TRUE(start.isVisible());
        EXPECT_EQ(start.result(), 0);
    }
}

TEST_F(NewListWizard, ItemsMoveRoundAndBackKeepsThemWhileCancelEnds)
{
    CWizNewQBStart start(lists.path(), columns);
    start.SetSponsorLibrary(QStringLiteral("/nonexistent/halvsponsors.so"));
    // Both are filled inside the handlers and checked after the wizard has ended, because a check
    // in a handler that did not run would not fail.
    QStringList afterBack;
    bool sawFinish = false;
    ModalWatcher::onNextModal([&](QWidget* page) {
        Edit(page, CWizNewQBStart::kNameId)->setText(QStringLiteral("Movers"));
        ModalWatcher::onNextModal([&](QWidget* content) {
            // The "#" typed before a symbol is dropped and one is put before the annotation, so
            // the list shows IBM, #Markets, MSFT.
            AddItem(content, QStringLiteral("#ibm"), false);
            AddItem(content, QStringLiteral("Markets"), true);
            AddItem(content, QStringLiteral("msft"), false);
            EXPECT_EQ(ListTexts(content, CWizNewQBContent::kListId), QStringList({"IBM", "#Markets", "MSFT"}));
            auto* list = content->findChild<QListWidget*>(QString::number(CWizNewQBContent::kListId));
            // Moving up from row 0 wraps IBM round to the end, the others closing up. Down from
            // the last row then brings it back to the top, and the selection follows the item both
            // times, first to row 2 and then to row 0.
            list->setCurrentRow(0);
            Click(content, CWizNewQBContent::kUpId);
            EXPECT_EQ(ListTexts(content, CWizNewQBContent::kListId), QStringList({"#Markets", "MSFT", "IBM"}));
            EXPECT_EQ(list->currentRow(), 2);
            Click(content, CWizNewQBContent::kDownId);
            EXPECT_EQ(ListTexts(content, CWizNewQBContent::kListId), QStringList({"IBM", "#Markets", "MSFT"}));
            EXPECT_EQ(list->currentRow(), 0);
            Shot(content, QStringLiteral("quoteboard-wizard-content.png"));
            ModalWatcher::onNextModal([&](QWidget* finish) {
                Shot(finish, QStringLiteral("quoteboard-wizard-finish.png"));
                // Back opens the content page again from within the finish page's press, so this
                // handler has to be waiting before that press. It reads the items from the
                // reopened page to show that they were kept.
                ModalWatcher::onNextModal([&](QWidget* again) {
                    afterBack = ListTexts(again, CWizNewQBContent::kListId);
                    ModalWatcher::onNextModal([&](QWidget* finishAgain) {
                        sawFinish = true;
                        // Cancel on the last page ends the whole wizard: the first page's DoModal
                        // gives IDCANCEL and neither the finish page nor the content page comes
                        // back.
                        Click(finishAgain, IDCANCEL);
                    });
                    Click(again, IDOK);
                });
                Click(finish, CWizNewQBFinish::kBackId);
            });
            Click(content, IDOK);
        });
        Click(page, IDOK);
    });
    EXPECT_EQ(start.DoModal(), IDCANCEL);
    EXPECT_TRUE(sawFinish);
    EXPECT_EQ(afterBack, QStringList({"IBM", "#Markets", "MSFT"}));
}

TEST_F(NewListWizard, TheSponsorLibraryGivesTheBannerOrTheProgramsOwnStays)
{
    CWizNewQBStart start(lists.path(), columns);
    // The content page belongs to the start page and exists before the wizard has run, so its
    // banner can be tried without going through the pages.
    CWizNewQBContent& content = *start.ContentPage();
    // Compared as images, that is pixel by pixel, since two pixmaps with the same picture need not
    // be the same object.
    const QImage own = CWizNewQBPage::ProgramBitmap().toImage();
    QFile notALibrary(lists.filePath("junk.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    // Three ways for the load to fail: a path that does not exist, a bare file name, which a
    // library loader might look up in its own search folders, and a file that exists but is no
    // library. Each leaves the program's bitmap in place.
    for (const QString& missing : {QStringLiteral("/nonexistent/halvsponsors.so"), QStringLiteral("halvsponsors.so"),
                                   lists.filePath("junk.so")}) {
        content.LoadBanner(missing);
        EXPECT_EQ(content.Banner().toImage(), own) << qUtf8Printable(missing);
    }
    // Bytes that do not decode leave the fallback.
    EXPECT_EQ(CSponsorBanner::Decode("\x89PNG garbage", CWizNewQBPage::ProgramBitmap()).toImage(), own);
    // The library is set on the start page, yet the content page must show its banner: the path is
    // handed on to the later page.
    start.SetSponsorLibrary(CSponsorBanner::DefaultLibraryPath());
    content.show();
    EXPECT_NE(content.Banner().toImage(), own);
    AddItem(&content, QStringLiteral("IBM"), false);
    AddItem(&content, QStringLiteral("Banks"), true);
    Shot(&content, QStringLiteral("quoteboard-wizard-content-sponsor.png"));
    content.hide();
}

TEST_F(NewListWizard, TheColumnChooserWrapsAndKeepsSymbol)
{
    // The dialog takes this list as its starting choice and puts the new choice back into it when
    // OK is pressed, so it has to live longer than the dialog.
    QStringList names{"Symbol", "Last", "News"};
    CColumnDlg dialog(columns, names);
    auto* list = dialog.findChild<QListWidget*>(QString::number(CColumnDlg::kListId));
    // The list offers every known column, not only the chosen ones. The chosen come first in their
    // own order, the others follow in square brackets.
    ASSERT_GT(list->count(), 100);
    EXPECT_EQ(dialog.Rows().mid(0, 3), QStringList({"Symbol", "Last", "News"}));
    // Taking the first and last characters off "[...]" leaves the bare name, which is how the row
    // reads once the column is chosen.
    const QString firstOther = dialog.Rows().at(3).mid(1).chopped(1);
    EXPECT_TRUE(dialog.Rows().at(3).startsWith('['));
    // Moving the first row up wraps it to the very end, past the columns that are not chosen, and
    // moving it down from there brings it back to the top.
    list->setCurrentRow(0);
    dialog.OnMoveUp();
    EXPECT_EQ(dialog.Rows().last(), QStringLiteral("Symbol"));
    dialog.OnMoveDown();
    EXPECT_EQ(dialog.Rows().first(), QStringLiteral("Symbol"));
    dialog.OnDeselectAll();
    // The pattern matches rows that do not start with a bracket, which are the chosen columns.
    // Symbol stays chosen even after Deselect All.
    EXPECT_EQ(dialog.Rows().filter(QRegularExpression("^[^\\[]")), QStringList({"Symbol"}));
    dialog.OnDefault();
    // Default brings back the three columns that the dialog was opened with, in their order.
    EXPECT_EQ(dialog.Rows().filter(QRegularExpression("^[^\\[]")), QStringList({"Symbol", "Last", "News"}));
    {
        DialogScript script;
        // The dialog answers the change while setCheckState is still running, so the box is
        // already checked again on the next line. Exactly one message must come: checking it again
        // must not count as another change.
        list->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, QStringLiteral("The \"Symbol\" column may not be removed from the Watch List."));
    }
    // Row 1 is Last and row 3 the first column that was not chosen. Changing a check leaves the
    // order alone until the view is refreshed, which gathers the chosen rows at the top: Symbol,
    // News and then the new one.
    list->item(1)->setCheckState(Qt::Unchecked);
    list->item(3)->setCheckState(Qt::Checked);
    dialog.OnRefreshView();
    EXPECT_EQ(dialog.Rows().mid(0, 3), QStringList({"Symbol", "News", firstOther}));
    dialog.show();
    Shot(&dialog, QStringLiteral("quoteboard-columns.png"));
    Click(&dialog, IDOK);
    // The names come back without the brackets and in the order shown in the list.
    EXPECT_EQ(names, QStringList({"Symbol", "News", firstOther}));
}

TEST_F(QuoteboardLists, TheWizardsListIsSavedAndShowsItsSymbolLive)
{
    // The symbol is typed in lower case on purpose: the document and the file below must both hold
    // IBM.
    MakeList(QStringLiteral("Wizard List"), {{QStringLiteral("ibm"), false}, {QStringLiteral("Banks"), true}});
    CQuoteboardDoc& doc = Doc();
    const QString path = QDir(doc.Files().GetSettings().myListsFolder).filePath(QStringLiteral("Wizard List.wat"));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Wizard List"));
    EXPECT_EQ(doc.GetPathName(), QFileInfo(path).absoluteFilePath());
    // The wizard saves the list itself, so a new list with a name has nothing left to save.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    EXPECT_EQ(doc.tables.annotations.GetText(2), QStringLiteral("#Banks"));
    ASSERT_TRUE(QFile::exists(path));
    const QString out = halvtest::outputDir() + QStringLiteral("/quoteboard-wizard.wat");
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(out);
    ASSERT_TRUE(QFile::copy(path, out));
    const QByteArray saved = ReadBytes(out);
    // A symbol is saved with its rows, each followed by a comma, and closed by a semicolon; an
    // annotation is saved as its row, a colon and its text. Rows count from 1 in the order of the
    // wizard's items.
    EXPECT_TRUE(saved.contains("Symbols=IBM:1,;")) << saved.constData();
    EXPECT_TRUE(saved.contains("Annotations=2:#Banks;")) << saved.constData();
    EXPECT_TRUE(saved.contains("Symbol:")) << saved.constData();
    // The price comes from the simulated feed some time after the list has opened, so the test
    // lets the program run until the cell is filled and does not look just once.
    EXPECT_TRUE(StepUntil([&] { return !Cell(1, "Last").isEmpty(); })) << "IBM shows no live price";
    // The new list's columns are wide enough for their first values, not
    // only for their headers, and the file keeps those widths.
    const CQuoteboardGrid& grid = app->Frame()->View().Grid();
    for (const char* column : {"Last", "Bid", "Ask", "Volume"}) {
        const int c = Column(doc, column);
        // A column that the list does not show has no position, and so no width to check.
        if (c < 0)
            continue;
        SCOPED_TRACE(column);
        EXPECT_GE(grid.GetColumnWidth(c), QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("1,000,000.00")));
        // The document's width must equal the grid's: the document is what gets saved, so a width
        // set in the grid alone would be lost on the next open.
        EXPECT_EQ(doc.tables.columns.GetWidthAt(c), grid.GetColumnWidth(c));
    }

    // Cancel on a later File New leaves an untitled list with the default columns.
    ModalWatcher::onNextModal([&](QWidget* start) { Click(start, IDCANCEL); });
    doc.OnNewDocument();
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Untitled"));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    // Cancel must also clear the previous list's symbols, title and path, or a later save would
    // write over "Wizard List".
    EXPECT_EQ(doc.tables.symbols.GetSymbolCount(), 0);
    EXPECT_EQ(doc.tables.columns.GetNameAt(2), QStringLiteral("Name"));
    // Column positions count from 1, so this means nineteen shown columns, with Name in the second
    // place.
    EXPECT_EQ(doc.tables.columns.GetLastShownPosition(), 19);
}

TEST_F(QuoteboardLists, ExportsDataLinksAndAppendsWithCrLf)
{
    // Symbol, Last and News: Deselect All keeps Symbol; Last and News are checked.
    MakeList(QStringLiteral("Exports"),
             {{QStringLiteral("IBM"), false}, {QStringLiteral("MSFT"), false}, {QStringLiteral("Banks"), true}},
             [](QWidget* chooser) {
                 // Starting from Symbol alone makes the result independent of the default columns,
                 // so the exported lines can be compared exactly.
                 Click(chooser, CColumnDlg::kDeselectAllId);
                 auto* list = chooser->findChild<QListWidget*>(QString::number(CColumnDlg::kListId));
                 for (const char* name : {"Last", "News"})
                     list->findItems(QString::fromLatin1(name), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
                 Click(chooser, IDOK);
             });
    CQuoteboardDoc& doc = Doc();
    // Symbol, Last and News take positions 1 to 3. If the chooser's result had not reached the
    // list, the export checks below would fail in a less obvious way, so the test stops here.
    ASSERT_EQ(doc.tables.columns.GetLastShownPosition(), 3);
    ASSERT_TRUE(StepUntil([&] { return !Cell(1, "Last").isEmpty() && !Cell(2, "Last").isEmpty(); }));

    const struct {
        const char* file;
        int delimiter;
        int content;
        // How often the list is exported to the same file. With two rounds the second must add its
        // lines after the first.
        int times;
    } exports[] = {
        {"quoteboard-export-data.csv", CQuoteData::kCommaId, CQuoteData::kDataId, 1},
        {"quoteboard-export-links.csv", CQuoteData::kCommaId, CQuoteData::kFormulasId, 1},
        {"quoteboard-export-append.txt", CQuoteData::kTabId, CQuoteData::kDataId, 2},
    };
    for (const auto& e : exports) {
        const QString path = halvtest::outputDir() + QLatin1Char('/') + QString::fromLatin1(e.file);
        // The export is always made with Append, so a file left by an earlier run would add its
        // lines to the count.
        QFile::remove(path);
        QStringList lasts;
        for (int i = 0; i < e.times; ++i) {
            DialogScript script;
            // Two dialogs are answered in different ways: the script gives the path to the file
            // dialog, and the watcher's handler below works the options dialog.
            script.answerFile(path);
            ModalWatcher::onNextModal([&](QWidget* options) {
                Click(options, CQuoteData::kAppendId);
                Click(options, e.delimiter);
                Click(options, e.content);
                if (std::string(e.file) == "quoteboard-export-links.csv")
                    Shot(options, QStringLiteral("quoteboard-quote-data.png"));
                Click(options, IDOK);
            });
            lasts << Cell(1, "Last") + QLatin1Char(' ') + Cell(2, "Last");
            doc.OnExportToFile();
            ASSERT_EQ(script.count(DialogKind::SaveFile), 1);
            // The extension offered by the file dialog follows the delimiter chosen in the
            // options, "csv" for commas and "txt" for tabs.
            EXPECT_EQ(script.last()->defaultExt, e.delimiter == CQuoteData::kCommaId ? "csv" : "txt");
        }
        const QList<QByteArray> lines = ReadBytes(path).split('\n');
        // One export is four lines: the header, two symbols and the annotation. Splitting at the
        // last newline leaves one empty piece, so a single export gives 5 pieces and the appended
        // one 9.
        ASSERT_EQ(lines.size(), 4 * e.times + 1) << e.file;
        EXPECT_TRUE(lines.last().isEmpty());
        // The split took the "\n" away, so a "\r" at the end of each piece shows that the line
        // ended in CR LF. The empty last piece is left out.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith('\r')) << e.file << " line " << i;
        if (e.content == CQuoteData::kFormulasId) {
            EXPECT_EQ(lines[0], "Symbol,Last,News\r");
            // News has no link, as it is a note-like column, but its comma stays so that the
            // columns line up. The annotation row has no symbol to link to and keeps its text.
            EXPECT_EQ(lines[1], "=NyroBridge|'IBM'!'Symbol',=NyroBridge|'IBM'!'Last',\r");
            EXPECT_EQ(lines[2], "=NyroBridge|'MSFT'!'Symbol',=NyroBridge|'MSFT'!'Last',\r");
            EXPECT_EQ(lines[3], "#Banks,,\r");
        } else {
            const char sep = e.delimiter == CQuoteData::kCommaId ? ',' : '\t';
            for (int t = 0; t < e.times; ++t) {
                EXPECT_EQ(lines[4 * t], QByteArray("Symbol") + sep + "Last" + sep + "News\r");
                // Only the start of a symbol's line is compared, because the prices come live and
                // are not known beforehand.
                EXPECT_TRUE(lines[4 * t + 1].startsWith(QByteArray("IBM") + sep)) << lines[4 * t + 1].constData();
                EXPECT_TRUE(lines[4 * t + 2].startsWith(QByteArray("MSFT") + sep)) << lines[4 * t + 2].constData();
                EXPECT_EQ(lines[4 * t + 3], QByteArray("#Banks") + sep + sep + "\r");
            }
        }
    }

    // A file that cannot be written is reported.
    DialogScript script;
    // The folder does not exist, so opening the file for writing fails. The user must be told, or
    // the export would seem to have worked.
    script.answerFile(QStringLiteral("/nonexistent/folder/out.csv"));
    ModalWatcher::onNextModal([&](QWidget* options) { Click(options, IDOK); });
    doc.OnExportToFile();
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("The watch list could not be exported to")));
}

// "Export To File..." to a pipe nobody reads (the window would stop in the
// open), a device, a socket, a folder or a loop of links, with "Append" and
// with "Overwrite": refused at once with what it is, the node left as it was.
TEST_F(QuoteboardLists, AnExportToWhatIsNoFileIsRefusedAtOnce)
{
    MakeList(QStringLiteral("NoFile"), {{QStringLiteral("IBM"), false}});
    CQuoteboardDoc& doc = Doc();
    const QString folder = halvtest::tempRoot() + QStringLiteral("/export-notafile");
    // Makes one node of each kind in the folder, each with a name ending in ".csv", so that only
    // the kind of node can be the reason for a refusal.
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".csv"))) {
        // Both modes are tried, since each opens the file in its own way and either could block on
        // a pipe or replace the node.
        for (const int mode : {int(CQuoteData::kAppendId), int(CQuoteData::kOverwriteId)}) {
            SCOPED_TRACE(kind.toStdString() + (mode == CQuoteData::kAppendId ? " append" : " overwrite"));
            // Taken before the export and compared after it, to show that the refusal came before
            // anything was done to the node.
            const QString node = halvtest::NodeAt(path);
            DialogScript script;
            script.answerFile(path);
            ModalWatcher::onNextModal([&](QWidget* options) {
                Click(options, mode);
                Click(options, IDOK);
            });
            doc.OnExportToFile();
            ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
            EXPECT_TRUE(script.last()->text.contains(path + QStringLiteral(" is a"))) << script.last()->text.toStdString();
            EXPECT_EQ(halvtest::NodeAt(path), node);
        }
    }
}

TEST_F(QuoteboardLists, TheReminderComesAtTheTwelfthOpenAndNoCopiesNothing)
{
    CQuoteboardDoc& doc = Doc();
    // A reference to the program's live settings: what is set here counts from the next open on,
    // and what the program changes can be read back through it.
    auto& settings = doc.Files().GetSettings();
    settings.runCounts = 0;
    settings.backupInterval = 10;
    // Both have to be on. The first switches on the counting towards a backup and the second lets
    // the reminder appear; clearing the reminder's check box further down turns the second off
    // again.
    settings.autoBackup = settings.showTips = 1;
    QTemporaryDir backups;
    settings.backupsFolder = backups.path();
    // The start-up list was event 1; open a saved list until the reminder.
    const QString list = QDir(settings.myListsFolder).filePath(QStringLiteral("Counted.wat"));
    QDir().mkpath(settings.myListsFolder);
    // Gives the loop a real file to open. Saving is not counted as an event, or the reminder would
    // come before the twelfth.
    ASSERT_TRUE(doc.OnSaveDocument(list));
    int remindedAt = 0;
    // Declared outside the loop because the reminder's handler reads it by reference, while
    // OnOpenDocument is still running, to note which open brought it up.
    int open = 1;
    auto* watcher = ModalWatcher::onNextModal(
        [&](QWidget* reminder) {
            remindedAt = open;
            Shot(reminder, QStringLiteral("quoteboard-backup-reminder.png"));
            Click(reminder, IDCANCEL);
        },
        60000);
    // Event 2 is the second that does not count, so opens 3 to 12 make up the interval of 10. The
    // bound of 12 ends the loop if no reminder comes, and remindedAt then stays 0.
    for (open = 2; open <= 12 && !remindedAt; ++open)
        ASSERT_TRUE(doc.OnOpenDocument(list));
    EXPECT_TRUE(watcher);
    EXPECT_EQ(remindedAt, 12);
    // The count starts over even though the answer was no, so the next reminder is a full interval
    // away and does not come with the next open.
    EXPECT_EQ(doc.Files().GetSettings().runCounts, 0u);
    EXPECT_TRUE(QDir(backups.path()).entryList(QDir::Files).isEmpty());

    // "&Yes" with the reminder unchecked: the folder dialog, the copy, and
    // no reminder any more.
    ModalWatcher::onNextModal([&](QWidget* reminder) {
        reminder->findChild<QCheckBox*>(QString::number(CWarningDlg::kRemindId))->setChecked(false);
        // The folder dialog opens from inside the press of Yes, so its handler has to be
        // registered first. It keeps the folder offered, which is the one set above.
        ModalWatcher::onNextModal([&](QWidget* folder) { Click(folder, IDOK); });
        Click(reminder, IDOK);
    });
    EXPECT_TRUE(doc.BackupAllLists(false));
    // The check box takes effect together with the Yes: the copy is made and the reminder is
    // switched off for later.
    EXPECT_EQ(settings.showTips, 0u);
    EXPECT_TRUE(QFile::exists(QDir(backups.path()).filePath(QStringLiteral("Counted.wat"))));
}

TEST_F(QuoteboardLists, TheBackupFolderMustBeEnterableAndTheCopyOverwrites)
{
    CQuoteboardDoc& doc = Doc();
    auto& settings = doc.Files().GetSettings();
    QTemporaryDir backups;
    // The folder to which the edit must fall back after an unusable path has been typed.
    const QString before = settings.backupsFolder;
    QDir().mkpath(settings.myListsFolder);
    ASSERT_TRUE(doc.OnSaveDocument(QDir(settings.myListsFolder).filePath(QStringLiteral("Kept.wat"))));
    QFile old(backups.filePath("Kept.wat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Contents that no saved list has, so the checks below can tell an overwritten copy from one
    // left alone.
    old.write("old");
    old.close();
    DialogScript script;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        QLineEdit* folder = Edit(dialog, CDirectoryDlg::kFolderId);
        folder->setText(QStringLiteral("/nonexistent/backups"));
        // The script takes the message box that this press brings up. The dialog must stay open
        // and put the previous folder back in the edit, so the unusable path does not linger for
        // the next OK.
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(folder->text(), before);
        // Typed again for the picture only; the valid folder replaces it before OK is pressed.
        folder->setText(QStringLiteral("/nonexistent/backups"));
        Shot(dialog, QStringLiteral("quoteboard-backup-folder.png"));
        folder->setText(backups.path());
        Click(dialog, IDOK);
    });
    doc.OnBackup();
    // Other messages may follow the refusal, so at least one is asked for and only the first one's
    // text is compared.
    ASSERT_GE(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.shown(DialogKind::MessageBox).front().text,
              QStringLiteral("The directory location is invalid, please choose or type another."));
    // The folder is stored in the settings once it has been accepted, so the next backup offers it
    // again.
    EXPECT_EQ(settings.backupsFolder, backups.path());
    EXPECT_NE(ReadBytes(backups.filePath("Kept.wat")), "old");
    // A saved list starts with this key, so the copy holds the list itself and is not merely
    // different from the old text.
    EXPECT_TRUE(ReadBytes(backups.filePath("Kept.wat")).startsWith("Window="));
}

TEST_F(QuoteboardLists, TheSettingsSheetFormatsTheLastColumnAndChecksItsNumbers)
{
    MakeList(QStringLiteral("Formatted"), {{QStringLiteral("IBM"), false}, {QStringLiteral("MSFT"), false}});
    CQuoteboardDoc& doc = Doc();
    CQuoteboardGrid& grid = app->Frame()->View().Grid();
    // The name gives the column's id and the id its position in this list. The grid and the cell
    // settings both go by position.
    const int last = doc.tables.columns.GetPosition(doc.tables.columns.FindId(QStringLiteral("Last")));
    ASSERT_TRUE(StepUntil([&] { return !Cell(1, "Last").isEmpty(); }));
    // The whole "Last" column is selected.
    grid.SetSelectedRange(CCellRange{1, last, grid.GetRowCount() - 1, last});
    ASSERT_TRUE(grid.IsWholeColumnsSelected());
    const CCellSettingsTarget target = doc.SettingsTarget();
    EXPECT_TRUE(target.IsWholeColumns());
    EXPECT_EQ(target.firstColumn, last);

    ModalWatcher::onNextModal([&](QWidget* sheet) {
        auto* cell = sheet->findChild<CCellSettings*>();
        ASSERT_NE(cell, nullptr);
        // This script lives as long as the handler, so its count of messages runs on through both
        // pages: three refusals, then a fourth box at OK.
        DialogScript script;
        // The answer has to be in place before the press, because the font dialog opens and closes
        // within it.
        script.answerFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
        Click(cell, CCellSettings::kChangeFontId);
        auto* alignment = cell->findChild<QComboBox*>(QString::number(CCellSettings::kAlignmentId));
        EXPECT_EQ(alignment->count(), 3); // no "Use Cell Type Defaults" for columns
        alignment->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user. It is sent by hand here so that the page takes the alignment as chosen.
        alignment->activated(2);
        auto* exchange = cell->findChild<QCheckBox*>(QString::number(CCellSettings::kExchangeId));
        auto* precision = cell->findChild<QComboBox*>(QString::number(CCellSettings::kPrecisionId));
        // The number of decimals can only be chosen when the exchange's own format is not used, so
        // the box is disabled until the check is taken away.
        EXPECT_FALSE(precision->isEnabled());
        exchange->setChecked(false);
        EXPECT_TRUE(precision->isEnabled());
        precision->setCurrentIndex(2);
        Shot(sheet, QStringLiteral("quoteboard-settings-cell.png"));

        auto* sheetWidget = static_cast<CBkPropertySheet*>(sheet);
        sheetWidget->SetActivePage(1);
        // Looked up after the sheet has been switched to it, so the page exists and is the active
        // one when its leave check is called.
        auto* page = sheet->findChild<CGridSettings*>();
        auto* interval = page->findChild<QLineEdit*>(QString::number(CGridSettings::kIntervalId));
        auto* locked = page->findChild<QLineEdit*>(QString::number(CGridSettings::kLockedId));
        // The two values just outside the allowed range of 1 to 500. OnKillActive returns false to
        // keep the user on the page.
        for (const char* refused : {"0", "501"}) {
            interval->setText(QString::fromLatin1(refused));
            EXPECT_FALSE(page->OnKillActive()) << refused;
        }
        // The upper bound itself is valid, so the refusal that follows can only come from the 99
        // locked columns. With 1 locked column the page may be left.
        interval->setText(QStringLiteral("500"));
        locked->setText(QStringLiteral("99"));
        EXPECT_FALSE(page->OnKillActive());
        locked->setText(QStringLiteral("1"));
        EXPECT_TRUE(page->OnKillActive());
        // One box for each refusal: 0, 501 and 99. The page that was accepted adds none.
        EXPECT_EQ(script.count(DialogKind::MessageBox), 3);
        EXPECT_EQ(script.shown(DialogKind::MessageBox).front().text,
                  QStringLiteral("Please enter an integer between 1 and 500."));
        interval->setText(QStringLiteral("25"));
        Shot(sheet, QStringLiteral("quoteboard-settings-grid.png"));
        page->findChild<QLineEdit*>(QString::number(CGridSettings::kFolderId))->setText(QStringLiteral("/nonexistent/b"));
        // An unusable backup folder does not stop the sheet from closing: it brings up the fourth
        // message, the old folder is kept and the other settings are still applied.
        sheetWidget->PressButton(PSBTN_OK);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 4);
        EXPECT_EQ(script.last()->text, QStringLiteral("The backup directory location is invalid.\nThe backup "
                                                      "directory will be reset to the previous default."));
    });
    // Read before the sheet opens, to compare with the folder after the unusable one was typed.
    const QString backupFolder = doc.Files().GetSettings().backupsFolder;
    doc.OnSettings();
    EXPECT_EQ(doc.Files().GetSettings().backupsFolder, backupFolder);
    EXPECT_EQ(doc.Files().GetSettings().backupInterval, 25u);
    EXPECT_EQ(doc.lockedColumns, 1);
    // Row 0 holds the settings of a whole column, while rows from 1 on hold those of single cells.
    const CSettings::SETTINGS* entry = doc.tables.settings.GetEntry(0, last);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->bold);
    EXPECT_EQ(entry->alignment, 2);
    EXPECT_EQ(entry->precision, 2);
    EXPECT_FALSE(entry->useExchangeFormatting);
    // Only the column's entry was added; the grid shows two decimals.
    EXPECT_EQ(doc.tables.settings.GetEntry(1, last), nullptr);
    EXPECT_EQ(doc.tables.settings.GetEntry(0, last - 1), nullptr);
    EXPECT_TRUE(StepUntil([&] {
        const QString text = Cell(1, "Last");
        // Counts the characters after the decimal point: "101.25" has 6 characters with the point
        // at 3, and 6 - 3 - 1 is 2. A text without a point gives -1 from indexOf and is ruled out
        // first.
        return text.indexOf('.') >= 0 && text.size() - text.indexOf('.') - 1 == 2;
    })) << qUtf8Printable(Cell(1, "Last"));
    EXPECT_TRUE(doc.IsModified());
    // The settings changed the document, which only marks it as modified. It has to be saved
    // before the file can be checked.
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    const QString out = halvtest::outputDir() + QStringLiteral("/quoteboard-settings.wat");
    QFile::remove(out);
    ASSERT_TRUE(QFile::copy(doc.GetPathName(), out));
    const QByteArray saved = ReadBytes(out);
    // The key is row and column, so "0," marks the entry as the column's. In its value stand TRUE
    // for bold, then Right for alignment 2, the two decimals and FALSE for the exchange's format.
    EXPECT_TRUE(saved.contains(QStringLiteral("0,%1:,,,,,,,,,TRUE,,,Right,2,FALSE,;").arg(last).toLatin1()))
        << saved.constData();

    // "Restore Defaults" acts at once, even when the sheet is cancelled.
    ModalWatcher::onNextModal([&](QWidget* sheet) {
        Click(sheet->findChild<CCellSettings*>(), CCellSettings::kRestoreId);
        // Checked while the sheet is still open, so the entry is gone through the button itself
        // and not through closing the sheet.
        EXPECT_EQ(doc.tables.settings.GetEntry(0, last), nullptr);
        static_cast<CBkPropertySheet*>(sheet)->PressButton(PSBTN_CANCEL);
    });
    doc.OnSettings();
    // Cancel does not bring the entry back, and the list is on its default alignment again.
    EXPECT_EQ(doc.tables.settings.GetEntry(0, last), nullptr);
    EXPECT_TRUE(doc.useDefaultAlignment);
}
