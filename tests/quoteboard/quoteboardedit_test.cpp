// Editing a live watch list against the simulated feed client: typing,
// keys, structure edits, copy and paste, sorting, the dialogs and printing.
#include "datalayer/l1datastore.h"
#include "common/symbolsearch.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/insertcolumns.h"
#include "outside/grid/gridprintdialog.h"
#include "quoteboard/quoteboardfixture.h"
#include "support/qtprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace halv;
using namespace halvtest::quoteboard;

namespace {

// Adds a Target column of the user's own behind the fixture's columns. The tests type formulas and
// free text there, export lists it among the user names, and its id is the highest in the list,
// which one of the sort tests relies on.
const QString kEditColumns = kColumns + QStringLiteral("Target:800;");

// Holds a running app with one open watch list and the helpers to drive it. Open must come first
// in a test, because the other helpers that touch the list read the pointers it sets.
class QuoteboardEdit : public Quoteboard {
protected:
    // Writes a list file, starts the app on it and keeps pointers to the parts the tests drive.
    // Symbols are given as a name with its rows, so "IBM:2,300;" puts IBM in rows 2 and 300.
    // Annotations are given as a row with its text, as in "4:#Tech;". With both left out the list
    // opens empty.
    CQuoteboardApp& Open(const QString& name, const QString& symbols = QString(),
                         const QString& annotations = QString())
    {
        CQuoteboardApp& app = Start({WriteList(name, kEditColumns, symbols, annotations)});
        d = app.Document();
        view = &app.Frame()->View();
        grid = &view->Grid();
        // Locked columns are fixed and take no typing.
        d->lockedColumns = 0;
        // The grid takes up the changed locked column count here. The grid pointer was fetched
        // before this call and stays in use after it, so a rebuild has to keep the same grid
        // object.
        view->RebuildGrid();
        return app;
    }
    // Looks the column up by name at the time of the call. A stored index goes stale once a column
    // is inserted or moved before it, so tests ask again after such a step.
    int Col(const char* name) const { return Column(*d, name); }
    // Reads what the grid shows, with row 0 as the header. Tests compare it with the document's
    // tables to see that both agree.
    QString At(int row, int column) const { return grid->GetItemText(row, column); }
    // Types into a cell as a user does: a character starts the edit, Return ends it.
    void Type(int row, int column, const QString& text)
    {
        // Focus and selection are both set, so that the edit starts in this cell wherever the
        // cursor was before. The text must not be empty, since its first character goes to the
        // grid as the key that opens the editor, and the rest goes to the editor itself. For "=1"
        // the grid gets "=" and the editor gets "1". A failed assertion leaves this helper but not
        // the test that called it.
        grid->SetRememberedFocus(row, column);
        grid->SetSelectedRange(row, column, row, column);
        QTest::keyClick(grid, text.at(0).toLatin1());
        ASSERT_TRUE(grid->IsEditing()) << text.toStdString();
        QTest::keyClicks(grid->InPlaceEdit(), text.mid(1));
        QTest::keyClick(grid->InPlaceEdit(), Qt::Key_Return);
        ASSERT_FALSE(grid->IsEditing()) << text.toStdString();
    }
    // Runs from the first column that is not fixed to the last one. The arrow keys and the delete
    // command treat such a selection as the row itself and not as single cells. The focus stays
    // where it was.
    void SelectWholeRow(int row) { grid->SetSelectedRange(row, grid->GetFixedColumnCount(), row, grid->GetColumnCount() - 1); }
    void SelectWholeColumn(int column)
    {
        // The selection starts at row 1, below the header, and runs to the end of the grid, blank
        // rows included. The focus goes to its top cell.
        grid->SetRememberedFocus(1, column);
        grid->SetSelectedRange(1, column, grid->GetRowCount() - 1, column);
    }
    // Gives the first rows of the document, not of the grid, as text: the annotation where there
    // is one, otherwise the symbol. A row with neither, such as a blank or formula row, gives an
    // empty string. The result counts from zero, so row 8 is element 7.
    std::vector<QString> Rows(int count) const
    {
        std::vector<QString> out;
        for (int r = 1; r <= count; ++r)
            out.push_back(d->tables.annotations.HasText(r) ? d->tables.annotations.GetText(r)
                                                            : d->tables.symbols.GetSymbolAt(r));
        return out;
    }
    static QString Output(const QString& name) { return halvtest::outputDir() + QLatin1Char('/') + name; }
    // Shows the widget and waits until it is on screen before saving its picture. Failures are
    // only recorded, so a dialog callback still goes on to close its dialog.
    static void Shoot(QWidget* widget, const QString& name)
    {
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        EXPECT_TRUE(widget->grab().save(Output(name)));
    }

    // These stay null until Open has run. They point into the running app, which owns the objects,
    // so nothing here deletes them.
    CQuoteboardDoc* d = nullptr;
    CQuoteboardView* view = nullptr;
    CQuoteboardGrid* grid = nullptr;
};

// Counts the page objects in the raw bytes of a PDF. The character after "/Page" must not be an
// "s", which leaves out the "/Pages" nodes of the page tree. Latin-1 maps each byte to one
// character, so binary parts do no harm. A file that cannot be opened gives -1, which fails a
// check for more than zero pages.
int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace

TEST_F(QuoteboardEdit, TypedTextBecomesSymbolAnnotationOrRefusal)
{
    DialogScript script;
    Open(QStringLiteral("Typed"), QStringLiteral("IBM:6;"));
    const int symbol = Col("Symbol"), target = Col("Target");
    struct Case {
        int row;
        int column;
        const char* typed;
        const char* symbolAfter;
        const char* annotationAfter;
        const char* message;
    };
    // The cases run in order on one list. Lower case text becomes an upper case symbol, but "Msft"
    // keeps its mixed case. Three words make an annotation, with "#" put in front. A comma turns
    // the entry into an error symbol, and a semicolon is dropped, so "ib;m" gives IBM. In Target,
    // plain text is refused beside the IBM that row 6 had from the start, but becomes the
    // annotation of the free row 7.
    const Case cases[] = {
        {1, symbol, "msft", "MSFT", "", ""},
        {2, symbol, "Msft", "Msft", "", ""},
        {3, symbol, "three word text", "", "#three word text", ""},
        {4, symbol, "a,b", "ERR_COMMA_SYMBOL", "", ""},
        {5, symbol, "ib;m", "IBM", "", ""},
        {6, target, "plain text", "IBM", "", "Annotations may not be placed in Symbol Rows."},
        {6, Col("Name"), "=1", "IBM", "", ""}, // read-only: the edit never starts
        {7, target, "note", "", "#note", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Counted before typing, so that a case can demand exactly one new message box, or none.
        const size_t messages = script.count(DialogKind::MessageBox);
        // A read-only cell gets its key directly, because Type would fail its own check that an
        // edit has started.
        if (!grid->IsCellEditable(c.row, c.column)) {
            grid->SetRememberedFocus(c.row, c.column);
            QTest::keyClick(grid, 'x');
            EXPECT_FALSE(grid->IsEditing());
            continue;
        }
        Type(c.row, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(d->tables.symbols.GetSymbolAt(c.row), QString::fromLatin1(c.symbolAfter));
        EXPECT_EQ(d->tables.annotations.GetText(c.row), QString::fromLatin1(c.annotationAfter));
        if (*c.message) {
            ASSERT_EQ(script.count(DialogKind::MessageBox), int(messages) + 1);
            EXPECT_EQ(script.last()->text, QString::fromLatin1(c.message));
            // Refused text must not stay behind in the cell.
            EXPECT_EQ(At(c.row, c.column), QString());
        } else {
            EXPECT_EQ(script.count(DialogKind::MessageBox), int(messages));
        }
    }
    EXPECT_TRUE(d->IsModified());
    // The typed symbols are live.
    const int last = Col("Last");
    EXPECT_TRUE(StepUntil([&] { return !At(1, last).isEmpty() && !At(5, last).isEmpty(); }));
    // Editing the annotation into a symbol makes the row a symbol row.
    Type(3, symbol, QStringLiteral("aapl"));
    // The row gives up its annotation as it takes the symbol. If both were kept, Rows would still
    // report the annotation.
    EXPECT_EQ(d->tables.symbols.GetSymbolAt(3), QStringLiteral("AAPL"));
    EXPECT_FALSE(d->tables.annotations.HasText(3));
}

// A long list gives its rows their look only when the grid needs them: a
// row far below the view reads as one in view does.
TEST_F(QuoteboardEdit, RowsOutOfViewLookAsRowsInView)
{
    // One symbol stands in rows 2 and 300, with an annotation next to each, at 3 and 299. The loop
    // puts the near pair and the far pair through the same checks.
    Open(QStringLiteral("FarRows"), QStringLiteral("IBM:2,300;"), QStringLiteral("3:#Near;299:#Far below;"));
    const int trend = Col("Tick Trend"), last = Col("Last"), symbol = Col("Symbol");
    // Masks out the other format flags. DT_LEFT is zero, so left alignment shows as neither the
    // centre nor the right bit being set.
    const unsigned horizontal = DT_LEFT | DT_CENTER | DT_RIGHT;
    for (const auto& [symbolRow, annotationRow] : {std::pair{2, 3}, std::pair{300, 299}}) {
        // "Symbol" here is the name of a font, not of the column: the trend cell of a symbol row
        // is drawn in it, and that of an annotation row is not.
        EXPECT_EQ(grid->GetItemFont(symbolRow, trend).family(), QStringLiteral("Symbol")) << symbolRow;
        EXPECT_EQ(grid->GetItemFormat(symbolRow, last) & horizontal, unsigned(DT_RIGHT)) << symbolRow;
        EXPECT_EQ(grid->GetItemFormat(symbolRow, 0) & horizontal, unsigned(DT_CENTER)) << symbolRow;
        EXPECT_TRUE(grid->GetItemFont(symbolRow, 0).bold()) << symbolRow;
        EXPECT_EQ(grid->GetItemFormat(annotationRow, symbol) & horizontal, unsigned(DT_LEFT)) << annotationRow;
        EXPECT_NE(grid->GetItemFont(annotationRow, trend).family(), QStringLiteral("Symbol")) << annotationRow;
    }
}

TEST_F(QuoteboardEdit, ReplacingASymbolKeepsOrEndsItsWatchAndAlerts)
{
    Open(QStringLiteral("Replace"), QStringLiteral("IBM:1,2;MSFT:3;"));
    // The feed counts symbols and not rows: IBM in two rows and MSFT in one make two watches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));
    d->alerts.AddAlert(QStringLiteral("IBM"), {}, CAlertsMap::kLive);
    const int symbol = Col("Symbol");
    Type(1, symbol, QStringLiteral("AAPL"));
    // IBM still stands in row 2, so its alert has to survive. The feed then watches IBM, MSFT and
    // AAPL, which makes three.
    EXPECT_EQ(d->tables.symbols.GetRowCount(QStringLiteral("IBM")), 1);
    EXPECT_EQ(d->alerts.GetAlertCount(QStringLiteral("IBM"), CAlertsMap::kLive), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 3; }, kLimitMs));
    // This replaces the last IBM row, so its watch and its alert must end. ORCL comes in as IBM
    // goes out, which leaves the count at three; a watch left behind would make it four.
    Type(2, symbol, QStringLiteral("ORCL"));
    EXPECT_FALSE(d->tables.symbols.HasSymbol(QStringLiteral("IBM")));
    EXPECT_EQ(d->alerts.GetAlertCount(QStringLiteral("IBM"), CAlertsMap::kLive), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 3; }, kLimitMs));
}

TEST_F(QuoteboardEdit, FormulasFollowTheirSymbolAndF2ShowsTheText)
{
    DialogScript script;
    Open(QStringLiteral("Formulas"), QStringLiteral("IBM:1;"));
    const int target = Col("Target"), last = Col("Last");
    Type(2, target, QStringLiteral("=IBM[Last]*2"));
    Type(3, target, QStringLiteral("=IBM[Nothing]"));
    ASSERT_TRUE(d->formulas.HasFormulaAt(2, target));
    // Both cells are read in the same pass, because the price moves with the feed and the formula
    // must match the price of that moment. An empty cell reads as zero, so without the test for a
    // positive value two empty cells would pass as equal.
    EXPECT_TRUE(StepUntil([&] {
        const double value = At(1, last).toDouble();
        return value > 0 && qAbs(At(2, target).toDouble() - 2 * value) < 1e-6;
    }));
    // The column named in row 3's formula does not exist. The formula is still stored, with a
    // status other than zero, and the cell shows the text for that status.
    EXPECT_NE(d->formulas.GetStatus(3, target), 0);
    EXPECT_EQ(At(3, target), CFormulaMap::ErrorText(d->formulas.GetStatus(3, target)));
    // A formula row takes no plain text.
    Type(2, Col("Name"), QStringLiteral("words"));
    EXPECT_EQ(script.last()->text, QStringLiteral("This cell is reserved for Formula Data."));

    grid->SetRememberedFocus(2, target);
    grid->SetSelectedRange(2, target, 2, target);
    // F2 opens the editor on the formula as typed, not on its computed number. Escape then closes
    // it without the Return that would enter the text again.
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->InPlaceEdit()->text(), QStringLiteral("=IBM[Last]*2"));
    QTest::keyClick(grid->InPlaceEdit(), Qt::Key_Escape);
}

TEST_F(QuoteboardEdit, KeysMoveTheCursorRowsAndColumns)
{
    Open(QStringLiteral("Keys"), QStringLiteral("IBM:1;MSFT:2;AAPL:3;ORCL:4;CSCO:5;INTC:6;"));
    // Return moves one row down.
    grid->SetRememberedFocus(5, 2);
    grid->SetSelectedRange(5, 2, 5, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->GetFocusCell().row, 6);
    EXPECT_EQ(grid->GetFocusCell().col, 2);
    // Also when Return ends an edit; without the setting the cursor stays.
    Type(3, Col("Target"), QStringLiteral("=1"));
    EXPECT_EQ(grid->GetFocusCell().row, 4);
    d->movementOnReturnKey = 0;
    // Type itself puts the cursor in row 4, so finding it there afterwards means that Return did
    // not move it.
    Type(4, Col("Target"), QStringLiteral("=2"));
    EXPECT_EQ(grid->GetFocusCell().row, 4);

    // The whole "Last" column moved left twice takes the sort column along.
    const int last = Col("Last");
    d->sortColumn = last;
    SelectWholeColumn(last);
    // The second key press has no new selection before it. The selection must therefore travel
    // with the column, or the column would move one place instead of two.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(Col("Last"), last - 2);
    EXPECT_EQ(d->sortColumn, last - 2);
    EXPECT_EQ(At(0, last - 2), QStringLiteral("Last"));

    // A whole row moves down and up with its symbol.
    grid->SetRememberedFocus(2, 1);
    SelectWholeRow(2);
    QTest::keyClick(grid, Qt::Key_Down);
    // MSFT and AAPL have changed places, and the selection has gone along to row 3. That lets the
    // Up key below bring the same row back.
    EXPECT_EQ(Rows(3), (std::vector<QString>{"IBM", "AAPL", "MSFT"}));
    EXPECT_EQ(grid->GetSelectedCellRange().minRow, 3);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(Rows(3), (std::vector<QString>{"IBM", "MSFT", "AAPL"}));
}

TEST_F(QuoteboardEdit, TheMouseResizesColumnsAndDragsRowsAndColumns)
{
    Open(QStringLiteral("Resize"), QStringLiteral("IBM:1;MSFT:2;AAPL:3;"));
    const int name = Col("Name");
    const QRect cell = grid->GetCellRect(0, name);
    QWidget* port = grid->viewport();
    // The right edge of a header cell is the divider that resizes its column. The drop point lies
    // four pixels from the left edge, which would leave a column far narrower than the 10 it ends
    // with, so the width stops at that lower limit.
    const QPoint from(cell.right(), cell.center().y());
    const QPoint to(cell.left() + 4, from.y());
    // Sends the event straight to the viewport with the held buttons spelled out. A move must
    // report the left button as down to count as a drag, and a release must report none.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, port->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The document learns the new width some time after the drag, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->tables.columns.GetWidthAt(name) == 10; }, kLimitMs));
    EXPECT_EQ(grid->GetColumnWidth(name), 10);

    // A double click on its divider fits the column to its texts, and the
    // list keeps that width as it keeps a dragged one.
    const QPoint divider(grid->GetCellRect(0, name).right(), from.y());
    // The divider's place was worked out again, since the column is now narrow. Qt delivers a
    // double click as press, release, double click, release, and the same order is sent here.
    send(QEvent::MouseButtonPress, divider, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, divider, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, divider, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, divider, Qt::NoButton);
    EXPECT_GT(grid->GetColumnWidth(name), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->tables.columns.GetWidthAt(name) == grid->GetColumnWidth(name); },
                                kLimitMs))
        << d->tables.columns.GetWidthAt(name) << " kept, " << grid->GetColumnWidth(name) << " shown";

    // Row 1 dragged by its number onto row 3; "Last" by its name onto "Name".
    send(QEvent::MouseButtonPress, grid->GetCellRect(1, 0).center(), Qt::LeftButton);
    send(QEvent::MouseMove, grid->GetCellRect(3, 0).center(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grid->GetCellRect(3, 0).center(), Qt::NoButton);
    // The dragged row is taken out and put in at row 3, and the rows between move up by one. An
    // exchange of rows 1 and 3 would have given AAPL, MSFT, IBM.
    EXPECT_EQ(Rows(3), (std::vector<QString>{"MSFT", "AAPL", "IBM"}));
    EXPECT_EQ(grid->GetSelectedCellRange().minRow, 3);
    const int last = Col("Last");
    send(QEvent::MouseButtonPress, grid->GetCellRect(0, last).center(), Qt::LeftButton);
    send(QEvent::MouseMove, grid->GetCellRect(0, name).center() + QPoint(2, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grid->GetCellRect(0, name).center(), Qt::NoButton);
    // The dragged column takes the place of the one it is dropped on, which moves one to the
    // right.
    EXPECT_EQ(Col("Last"), name);
    EXPECT_EQ(Col("Name"), name + 1);
}

TEST_F(QuoteboardEdit, PasteFillsRowsAndCopyRoundTrips)
{
    Open(QStringLiteral("Paste"));
    // Seven lines with one of them empty, so rows 1 to 6 are filled and row 7 stays blank. The
    // last line shows that a colon and a semicolon are dropped: "msft:;" arrives as MSFT.
    Clipboard::setText(QStringLiteral("aapl\r\nIBM\r\n\r\n#Group\r\nbad, symbol\r\nx y z\r\n"
                                      "msft:;\r\n"));
    grid->SetRememberedFocus(1, Col("Symbol"));
    d->OnEditPaste();
    // The empty line fills no row; a comma and a text of three words never reach the feed.
    EXPECT_EQ(Rows(7), (std::vector<QString>{"AAPL", "IBM", "#Group", "ERR_COMMA_SYMBOL", "#x y z", "MSFT", ""}));
    // The cursor stays where the paste began and does not follow the pasted rows.
    EXPECT_EQ(grid->GetFocusCell().row, 1);
    EXPECT_TRUE(d->IsModified());
    const int last = Col("Last");
    EXPECT_TRUE(StepUntil([&] { return !At(1, last).isEmpty() && !At(6, last).isEmpty(); }));

    grid->SetSelectedRange(1, 1, 3, 1);
    d->OnEditCopy();
    // The annotation is copied with its "#", so the text pasted back below makes an annotation
    // again and not a symbol. The last line has its line end too.
    EXPECT_EQ(Clipboard::text(), QStringLiteral("AAPL\r\nIBM\r\n#Group\r\n"));
    // Pasting that back below the list gives the same rows again.
    grid->SetRememberedFocus(8, 1);
    d->OnEditPaste();
    // The three copied rows land in rows 8 to 10, which are elements 7 and 9 of the result for the
    // two checked here.
    EXPECT_EQ(Rows(10)[7], QStringLiteral("AAPL"));
    EXPECT_EQ(Rows(10)[9], QStringLiteral("#Group"));
    grid->SetRememberedFocus(1, 1);
    d->OnCopyQuote();
    EXPECT_TRUE(Clipboard::text().startsWith(QStringLiteral("AAPL, ")));

    QStringList names, userNames;
    QString text;
    // The list's own column names and the user's come back in separate lists. The text has one
    // line for each row down to the last used one, with tabs between the cells.
    view->GetExportData(names, userNames, text);
    EXPECT_EQ(names.first(), QStringLiteral("Symbol"));
    EXPECT_EQ(userNames, QStringList{QStringLiteral("Target")});
    EXPECT_EQ(text.count(QLatin1Char('\n')), d->LastUsedRow());
    EXPECT_TRUE(text.startsWith(QStringLiteral("AAPL\t")));
}

TEST_F(QuoteboardEdit, DeletingARowKeepsEveryTableInStepAndSaves)
{
    CQuoteboardApp& app = Open(QStringLiteral("Edited"), QStringLiteral("MSFT:1;IBM:2,5;"), QStringLiteral("4:#Tech;"));
    const int target = Col("Target");
    // Symbols, annotations, notes, settings and formulas are each given an entry below row 3.
    // Deleting that blank row must move them together: the entries of row 4 go to 3, the IBM of
    // row 5 to 4, and the formula of row 6 to 5. A table left out would attach its entry to the
    // wrong row.
    d->tables.notes.SetNote(4, QStringLiteral("four"));
    CSettings::SETTINGS italic = CSettings::SETTINGS::Defaults();
    italic.italic = true;
    d->tables.settings.SetEntry(4, 1, italic);
    // The note and the setting went straight into the tables, so the grid has to be built again to
    // take them up.
    view->RebuildGrid();
    Type(6, target, QStringLiteral("=IBM[Last]*2"));
    SelectWholeRow(3);
    d->OnDelete();
    EXPECT_EQ(Rows(5), (std::vector<QString>{"MSFT", "IBM", "#Tech", "IBM", ""}));
    EXPECT_EQ(d->tables.notes.GetNote(3), QStringLiteral("four"));
    ASSERT_NE(d->tables.settings.GetEntry(3, 1), nullptr);
    EXPECT_TRUE(d->tables.settings.GetEntry(3, 1)->italic);
    EXPECT_TRUE(d->formulas.HasFormulaAt(5, target));
    EXPECT_EQ(d->formulas.GetFormulaText(5, target), QStringLiteral("=IBM[Last]*2"));

    const QString path = Output(QStringLiteral("quoteboard-edited.wat"));
    // An older copy is removed first, so that a file found afterwards comes from this run.
    QFile::remove(path);
    ASSERT_TRUE(d->OnSaveDocument(path));
    app.Frame()->close();
}

TEST_F(QuoteboardEdit, ManualSortOfTheSymbolColumnPutsAnnotationsLast)
{
    DialogScript script;
    // The answer has to be in place beforehand, because the sort asks its question before it
    // returns.
    script.answerMessageBox(IDYES);
    Open(QStringLiteral("Sorted"), QStringLiteral("MSFT:1;IBM:3;AAPL:4;"), QStringLiteral("2:#Tech;"));
    SelectWholeColumn(Col("Symbol"));
    d->OnSortSelection();
    EXPECT_EQ(script.last()->text, QStringLiteral("Would you like to manually sort the \"Symbol\" column for the selection?"));
    EXPECT_EQ(Rows(4), (std::vector<QString>{"AAPL", "IBM", "MSFT", "#Tech"}));
    const QString path = Output(QStringLiteral("quoteboard-sorted.wat"));
    QFile::remove(path);
    ASSERT_TRUE(d->OnSaveDocument(path));

    // A second sort of the same column runs the other way.
    script.answerMessageBox(IDYES);
    SelectWholeColumn(Col("Symbol"));
    d->OnSortSelection();
    // Descending is the full reverse of the first order, so the annotation now comes first. The
    // selection also takes in the rows below the list, yet rows 1 to 4 are still the used ones.
    EXPECT_EQ(Rows(4), (std::vector<QString>{"#Tech", "MSFT", "IBM", "AAPL"}));

    // A double click on a selected column sorts it too, unless auto sort is on.
    d->autoSort = true;
    d->sortColumn = Col("Last");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(0, Col("Symbol")).center());
    EXPECT_EQ(script.last()->text, QStringLiteral("The \"Symbol\" column may not be sorted because an Auto Sort "
                                                  "has been set for the \"Last\" column."));
    EXPECT_EQ(Rows(4), (std::vector<QString>{"#Tech", "MSFT", "IBM", "AAPL"}));
    // The saved file keeps the ascending order.
    d->autoSort = false;
    d->SetModifiedFlag(false);
}

TEST_F(QuoteboardEdit, AutoSortRefusesBadInputAndResortsOnItsTimer)
{
    DialogScript script;
    CQuoteboardApp& app = Open(QStringLiteral("Auto"), QStringLiteral("IBM:1;MSFT:2;AAPL:3;ORCL:4;"));
    const int last = Col("Last");
    // The four prices must be in before the sort, since an empty cell would read as zero in the
    // comparison below.
    ASSERT_TRUE(StepUntil([&] {
        for (int r = 1; r <= 4; ++r)
            if (At(r, last).isEmpty())
                return false;
        return true;
    }));
    // Fills in the dialog through the object names of its controls. An empty column name stands
    // for no column chosen.
    auto fill = [](QDialog* dialog, const QString& column, const QString& amount, int unit) {
        dialog->findChild<QCheckBox*>(QStringLiteral("enableAutoSort"))->setChecked(true);
        auto* columns = dialog->findChild<QComboBox*>(QStringLiteral("sortColumn"));
        columns->setCurrentIndex(columns->findText(column));
        dialog->findChild<QLineEdit*>(QStringLiteral("sortInterval"))->setText(amount);
        dialog->findChild<QComboBox*>(QStringLiteral("sortUnit"))->setCurrentIndex(unit);
    };
    auto ok = [](QDialog* dialog) {
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    bool stayedOpen = false;
    // The callback runs while OnAutoSort is waiting in its dialog, so it must be set up before
    // that call. It tries three entries in the same dialog: an interval of zero, no column, and
    // then a good one. The flag gathers whether the first two were refused with the right message
    // and the dialog still open, and is checked once the dialog is gone.
    ModalWatcher watcher([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        fill(dialog, QStringLiteral("Last"), QStringLiteral("0"), 1);
        ok(dialog);
        stayedOpen = dialog->isVisible() && script.last()
                     && script.last()->text.startsWith(QStringLiteral("Please select time between:"));
        fill(dialog, QString(), QStringLiteral("5"), 0);
        ok(dialog);
        stayedOpen = stayedOpen && dialog->isVisible()
                     && script.last()->text == QStringLiteral("Please select a column to sort the Watch List.");
        fill(dialog, QStringLiteral("Last"), QStringLiteral("5"), 0);
        Shoot(dialog, QStringLiteral("quoteboard-auto-sort.png"));
        ok(dialog);
    });
    d->OnAutoSort();
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(d->autoSort);
    EXPECT_EQ(d->sortColumn, last);
    // Unit 0 is seconds, so the 5 entered is kept as 5000 milliseconds.
    EXPECT_EQ(d->autoSortIntervalMs, 5000);
    auto ascending = [&] {
        for (int r = 1; r < 4; ++r)
            if (At(r, last).toDouble() > At(r + 1, last).toDouble())
                return false;
        return true;
    };
    // There is no wait here: the list must already be sorted when the dialog's OK has been
    // handled.
    EXPECT_TRUE(ascending());
    // Rows put out of order come back in order at the next tick.
    view->MoveRowOrColumn(1, 4, false);
    view->MoveRowOrColumn(1, 3, false);
    // The time limit has to cover the five-second interval. Row 1 must also hold a price, because
    // rows with empty cells at the top would read as zero and pass as ascending.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ascending() && !At(1, last).isEmpty(); }, kLimitMs));
    // Deleting with auto sort on asks first.
    script.answerMessageBox(IDNO);
    SelectWholeRow(1);
    d->OnDelete();
    EXPECT_EQ(script.last()->caption, QStringLiteral("Turn Off Auto Sort"));
    // The answer was No, so the delete is given up and the four symbols are still there.
    EXPECT_EQ(d->tables.symbols.GetSymbolCount(), 4);
    app.Frame()->close();
}

TEST_F(QuoteboardEdit, InsertColumnRowsAndRegionals)
{
    Open(QStringLiteral("Insert"), QStringLiteral("IBM:1;MSFT:2;"));
    // A single cell selected: the choice dialog asks; rows go in.
    grid->SetRememberedFocus(2, 1);
    grid->SetSelectedRange(2, 1, 2, 1);
    // The dialog is accepted as it opens, so inserting rows is its default choice. The blank row
    // goes in at the selected row 2 and pushes MSFT down to 3.
    ModalWatcher choice([&](QWidget* dialog) {
        Shoot(dialog, QStringLiteral("quoteboard-insert.png"));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    d->OnInsert();
    EXPECT_EQ(Rows(3), (std::vector<QString>{"IBM", "", "MSFT"}));

    // A whole column: "Insert Column" finds a hidden column by its start.
    const int name = Col("Name");
    SelectWholeColumn(name);
    ModalWatcher insert([&](QWidget* w) {
        auto* custom = w->findChild<QLineEdit*>(QStringLiteral("customName"));
        // The semicolon is dropped as it is typed, and "op" finds "Open" whatever the case of its
        // letters.
        QTest::keyClicks(custom, QStringLiteral("op;"));
        EXPECT_EQ(custom->text(), QStringLiteral("op"));
        EXPECT_EQ(qobject_cast<CInsertColumns*>(w)->SelectedName(), QStringLiteral("Open"));
        // Taking the found name copies it into the custom text.
        auto* list = w->findChild<QListWidget*>(QStringLiteral("predefinedNames"));
        // The name may already be selected because the typing found it. Clearing the selection
        // first makes the next line a real change, which the dialog can react to.
        list->clearSelection();
        list->findItems(QStringLiteral("Open"), Qt::MatchExactly).front()->setSelected(true);
        EXPECT_EQ(custom->text(), QStringLiteral("Open"));
        Shoot(w, QStringLiteral("quoteboard-insert-column.png"));
        qobject_cast<QDialog*>(w)->accept();
    });
    d->OnInsert();
    EXPECT_EQ(Col("Open"), name);
    EXPECT_EQ(Col("Name"), name + 1);
    EXPECT_EQ(At(0, name), QStringLiteral("Open"));
    EXPECT_TRUE(StepUntil([&] { return !At(1, name).isEmpty(); }));

    // Regionals of IBM go below it, each watched once.
    std::vector<std::string> regionals;
    CL1DataStore::Instance().GetRegionalSymbols("IBM", regionals);
    // With no regionals the loop below would check nothing.
    EXPECT_FALSE(regionals.empty());
    grid->SetRememberedFocus(1, 1);
    grid->SetSelectedRange(1, 1, 1, 1);
    d->OnInsertRegionals();
    for (size_t i = 0; i < regionals.size(); ++i)
        EXPECT_EQ(d->tables.symbols.GetSymbolAt(2 + int(i)), QString::fromStdString(regionals[i]));
    // With n regionals, IBM is in row 1, they fill rows 2 to n + 1, the blank row from before is n
    // + 2 and MSFT is n + 3. For two regionals that puts MSFT in row 5.
    EXPECT_EQ(d->tables.symbols.GetSymbolAt(3 + int(regionals.size())), QStringLiteral("MSFT"));
}

// A regional row shows its base's quote: it follows every move of the base,
// not only the moves that come with a line of its own region.
TEST_F(QuoteboardEdit, RegionalRowsFollowEveryMoveOfTheirBase)
{
    Open(QStringLiteral("Regionals"), QStringLiteral("IBM:1;"));
    const int last = Col("Last"), volume = Col("Volume");
    ASSERT_TRUE(StepUntil([&] { return !At(1, volume).isEmpty(); }));
    std::vector<std::string> regionals;
    CL1DataStore::Instance().GetRegionalSymbols("IBM", regionals);
    // The feed quotes one region again at each move of the base, in turn.
    ASSERT_GE(regionals.size(), 2u);
    grid->SetRememberedFocus(1, 1);
    grid->SetSelectedRange(1, 1, 1, 1);
    d->OnInsertRegionals();
    const int rows = int(regionals.size());
    // Compares the shown texts, so a regional row that is late in either volume or last price
    // counts as not following.
    const auto follow = [&] {
        for (int row = 2; row < 2 + rows; ++row)
            if (At(row, volume) != At(1, volume) || At(row, last) != At(1, last))
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(follow, kLimitMs));
    // With one region quoted again at each move, twice as many moves as regionals gives each
    // region two turns. A row that was only refreshed by its own region's line would fall behind
    // on the moves between.
    for (int move = 0; move < 2 * rows; ++move) {
        const QString before = At(1, volume);
        ASSERT_TRUE(StepUntil([&] { return At(1, volume) != before; })) << move;
        // No step meanwhile: the regional rows catch up on this move alone.
        ASSERT_TRUE(QTest::qWaitFor(follow, kLimitMs))
            << "move " << move << ": base " << At(1, volume).toStdString() << ", first regional "
            << At(2, volume).toStdString() << ", last regional " << At(1 + rows, volume).toStdString();
    }
}

TEST_F(QuoteboardEdit, ACustomColumnGoesWhereTheRightClickWasAtACatalogWidthWithItsOwnCells)
{
    Open(QStringLiteral("Custom"), QStringLiteral("IBM:1;MSFT:2;"));
    const int last = Col("Last");
    ASSERT_TRUE(StepUntil([&] { return !At(1, last).isEmpty() && !At(2, last).isEmpty(); }));
    // The list opens with the Symbol cell of row 1 selected; the user
    // right-clicks the Last cell of row 2 and inserts a column there.
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid->window()));
    const QPoint at = grid->GetCellRect(2, last).center();
    // The right click moves the selection to the clicked cell, and the insert takes its place from
    // there. If the selection stayed on the Symbol cell of row 1, the new column would land in
    // front of Symbol.
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(grid->GetSelectedCellRange().minCol, last);
    // "Column" in the insert choice, then a name of the user's own.
    ModalWatcher choice([&](QWidget* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("insertColumn"))->setChecked(true);
        // The name dialog opens once the choice dialog is accepted, so its callback must be
        // registered before that accept.
        ModalWatcher::onNextModal([](QWidget* insert) {
            QTest::keyClicks(insert->findChild<QLineEdit*>(QStringLiteral("customName")), QStringLiteral("My Calc"));
            qobject_cast<QDialog*>(insert)->accept();
        });
        qobject_cast<QDialog*>(dialog)->accept();
    });
    d->OnInsert();
    EXPECT_EQ(Col("My Calc"), last);
    EXPECT_EQ(Col("Last"), last + 1);
    EXPECT_EQ(Col("Symbol"), 1);
    // A name of the user's own gets a width of 100.
    EXPECT_EQ(grid->GetColumnWidth(last), 100);
    // Its cells are its own: empty, not what stood in that place before.
    for (int row = 1; row <= 2; ++row)
        EXPECT_TRUE(At(row, last).isEmpty()) << row << " " << At(row, last).toStdString();
    EXPECT_EQ(At(1, 1), QStringLiteral("IBM"));
    // The quotes have moved along with the Last column, one place to the right.
    EXPECT_TRUE(StepUntil([&] { return !At(1, last + 1).isEmpty(); }));
}

TEST_F(QuoteboardEdit, TheRowNumbersFitTheLargestRowNumber)
{
    // The symbol in row 1200 makes the list long enough to need row numbers of four digits.
    Open(QStringLiteral("Rows"), QStringLiteral("IBM:1;MSFT:1200;"));
    const int lastRow = grid->GetRowCount() - 2;
    ASSERT_GE(lastRow, 1200);
    CGridCell* cell = grid->GetCell(lastRow, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetText(), QString::number(lastRow));
    // The width is compared with the space the number's own cell asks for, so the check holds for
    // any font.
    EXPECT_GE(grid->GetColumnWidth(0), cell->GetCellExtent(*grid, lastRow, 0).width());
    // The list's own width stays what the file gave.
    EXPECT_EQ(d->tables.columns.GetWidthAt(0), 30);
}

TEST_F(QuoteboardEdit, NotesContextMenuAndPrintAtThreeScales)
{
    DialogScript script;
    CQuoteboardApp& app = Open(QStringLiteral("Print"), QStringLiteral("IBM:1;MSFT:2;"));
    // The note editor opens on a double click in "Notes"; OK stores the note.
    d->tables.columns.Show(QStringLiteral("Notes"), 3);
    // The Notes column has just been shown, so the grid must be rebuilt before its index and cell
    // position are used.
    view->RebuildGrid();
    const int notes = Col("Notes");
    // The semicolon and the colon are taken out when the note is stored, and the other characters
    // stay.
    ModalWatcher note([&](QWidget* w) {
        w->findChild<QPlainTextEdit*>(QStringLiteral("noteEdit"))->setPlainText(QStringLiteral("Call broker; re: dividend"));
        Shoot(w, QStringLiteral("quoteboard-notes.png"));
        qobject_cast<QDialog*>(w)->accept();
    });
    const QRect cell = grid->GetCellRect(1, notes);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(note.fired());
    EXPECT_EQ(d->tables.notes.GetNote(1), QStringLiteral("Call broker re dividend"));
    EXPECT_EQ(At(1, notes), QStringLiteral("Call broker re dividend"));

    // The context menu: "Sort Selection" with a selection of two rows.
    grid->SetSelectedRange(1, 1, 2, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(60, 60), view->mapToGlobal(QPoint(60, 60)));
    // The event goes to the view, with the position in the view's own coordinates. The menu
    // belongs to the frame and appears a little later, hence the wait.
    QCoreApplication::sendEvent(view, &event);
    QMenu* menu = app.Frame()->ContextMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kLimitMs));
    QAction* sortSelection = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Sort Selection"))
            sortSelection = a;
    ASSERT_NE(sortSelection, nullptr);
    EXPECT_TRUE(sortSelection->isEnabled());
    EXPECT_TRUE(menu->grab().save(Output(QStringLiteral("quoteboard-context-menu.png"))));
    menu->hide();

    // 300 rows printed at 100, 75 and 50 per cent.
    QString symbols;
    for (int r = 1; r <= 300; ++r)
        symbols += QStringLiteral("S%1:%2;").arg(r).arg(r);
    d->tables.symbols.ParseSymbols(symbols);
    view->RebuildGrid();
    // The scales run from large to small. A smaller scale fits more rows on a page, so each print
    // must need fewer pages than the one before. Zero marks the first print, which has nothing to
    // compare with.
    int previous = 0;
    for (const auto& [scale, name] : {std::pair{CGridPrintDialog::Percent100, "quoteboard-print-100.pdf"},
                                      {CGridPrintDialog::Percent75, "quoteboard-print-75.pdf"},
                                      {CGridPrintDialog::Percent50, "quoteboard-print-50.pdf"}}) {
        const QString path = Output(QString::fromLatin1(name));
        // With an old file removed, a print that writes nothing counts as -1 pages and cannot pass
        // on the strength of an earlier run.
        QFile::remove(path);
        script.answerPrint(path, scale);
        d->OnPrint();
        const int pages = PdfPages(path);
        EXPECT_GT(pages, 0) << name;
        if (previous) {
            EXPECT_LT(pages, previous) << name;
        }
        previous = pages;
    }
}

TEST_F(QuoteboardEdit, SymbolLookupIntoAnAnnotationRowAsksToReplaceIt)
{
    DialogScript script;
    script.answerMessageBox(IDYES);
    Open(QStringLiteral("Lookup"), QString(), QStringLiteral("1:#Watch these;"));
    grid->SetRememberedFocus(1, 1);
    grid->SetSelectedRange(1, 1, 1, 1);
    ModalWatcher lookup([&](QWidget* dialog) {
        // Finds a control by its numeric id, which the dialog uses as the object name. The null
        // pointer passed in is never used; it only tells the template which widget type to look
        // for.
        auto control = [&]<typename W>(W*, int id) { return dialog->findChild<W*>(QString::number(id)); };
        auto* results = control((QTreeWidget*)nullptr, CSymbolSearch::IDC_RESULTS);
        QTest::keyClicks(control((QLineEdit*)nullptr, CSymbolSearch::IDC_SEARCH_TEXT), QStringLiteral("IBM"));
        control((QPushButton*)nullptr, CSymbolSearch::IDC_SEARCH)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return results->topLevelItemCount() > 0; }, kLimitMs));
        results->topLevelItem(0)->setSelected(true);
        control((QPushButton*)nullptr, CSymbolSearch::IDC_USE_SELECTED)->click();
    });
    d->OnSymbolLookup();
    ASSERT_TRUE(lookup.fired());
    EXPECT_EQ(script.last()->caption, QStringLiteral("Replace Row?"));
    // The first result may be a longer symbol that begins with IBM, so just the start is compared.
    // The annotation must be gone, as the row now belongs to the symbol.
    EXPECT_TRUE(d->tables.symbols.GetSymbolAt(1).startsWith(QStringLiteral("IBM")));
    EXPECT_FALSE(d->tables.annotations.HasText(1));
}

TEST(CSort, TheIntervalShowsInItsLargestWholeUnitWithinTheLimits)
{
    // Each case is seconds, then the amount and unit shown, with 0 for seconds, 1 for minutes and
    // 2 for hours. 7200 is 2 hours and 900 is 15 minutes, but 90 is no whole number of minutes and
    // stays 90 seconds. 2 is raised to the lower limit of 5 seconds, and 50000, almost 14 hours,
    // is cut to 10 hours.
    const std::tuple<int, int, int> cases[] = {
        {7200, 2, 2}, {900, 15, 1}, {45, 45, 0}, {2, 5, 0}, {50000, 10, 2}, {90, 90, 0},
    };
    for (const auto& [seconds, amount, unit] : cases)
        EXPECT_EQ(CSort::ShownInterval(seconds), std::make_pair(amount, unit)) << seconds;
    // The way back multiplies by the unit: 10 hours times 3600 is 36000. Zero stays zero here and
    // is not raised to the lower limit.
    EXPECT_EQ(CSort::Seconds(10, 2), 36000);
    EXPECT_EQ(CSort::Seconds(0, 1), 0);
}

TEST_F(QuoteboardEdit, TheColumnWithTheHighestIdSortsToo)
{
    Open(QStringLiteral("Highest"));
    const int target = Col("Target");
    // Ids count from zero, so the highest is one less than the number of columns. The test says
    // nothing about that edge unless Target sits on it.
    ASSERT_EQ(d->tables.columns.GetIdAt(target), d->tables.columns.GetCount() - 1);
    const QStringList formulas = {"=3", "=1", "=2"};
    for (int r = 1; r <= 3; ++r)
        Type(r, target, formulas[r - 1]);
    d->sortColumn = target;
    d->sortAscending = true;
    // With -1 for both ends the sort takes the whole list. It goes by the values of the formulas,
    // and each formula moves with its row, so 3, 1, 2 becomes 1, 2, 3.
    EXPECT_TRUE(d->Sorter().Sort(-1, -1));
    EXPECT_EQ(d->formulas.GetFormulaText(1, target), QStringLiteral("=1"));
    EXPECT_EQ(d->formulas.GetFormulaText(3, target), QStringLiteral("=3"));
    // An auto sort on it keeps ticking.
    d->autoSort = true;
    // The tick is called directly, with no wait for a timer. A tick that could not sort by this
    // column would show in auto sort having been turned off.
    d->OnAutoSortTick();
    EXPECT_TRUE(d->autoSort);
    d->autoSort = false;
}

TEST_F(QuoteboardEdit, ACommentRowSortedIntoASymbolsPlaceCopiesAndExportsNoneOfItsCells)
{
    Open(QStringLiteral("Moved"), QStringLiteral("IBM:1;"), QStringLiteral("2:#Group;"));
    const int name = Col("Name");
    const int last = Col("Last");
    // Row 1 must have its quote cells filled before the sort, or nothing of the symbol could be
    // left behind for the comment row to pick up.
    ASSERT_TRUE(StepUntil([&] { return !At(1, name).isEmpty() && !At(1, last).isEmpty(); }));
    d->sortColumn = last;
    d->sortAscending = false;
    ASSERT_TRUE(d->Sorter().Sort(-1, -1));
    ASSERT_EQ(Rows(2), (std::vector<QString>{"#Group", "IBM"}));

    // The comment row now stands where the symbol's cells were.
    grid->SetSelectedRange(1, 1, 1, last);
    d->OnEditCopy();
    // Columns 1 to last are copied, with a tab between neighbours, which makes last - 1 tabs. With
    // last at 3 the line would be "#Group", two tabs and the line end.
    EXPECT_EQ(Clipboard::text(), QStringLiteral("#Group") + QString(last - 1, QLatin1Char('\t'))
                                     + QStringLiteral("\r\n"));
    QStringList names, userNames;
    QString text;
    view->GetExportData(names, userNames, text);
    // Takes the first exported line, which is the comment row, and splits it into its cells. After
    // the text in the first one, the others must be empty.
    const QStringList cells = text.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    EXPECT_EQ(cells.first(), QStringLiteral("#Group"));
    for (int c = 1; c < cells.size(); ++c)
        EXPECT_TRUE(cells[c].isEmpty()) << c << ": " << cells[c].toStdString();
}

TEST_F(QuoteboardEdit, ABlankRowSortedIntoASymbolsPlaceShowsNoneOfItsCells)
{
    Open(QStringLiteral("Gap"), QStringLiteral("IBM:1;MSFT:3;AAPL:4;"));
    const int name = Col("Name");
    const int last = Col("Last");
    ASSERT_TRUE(StepUntil([&] { return !At(1, name).isEmpty() && !At(3, name).isEmpty(); }));
    d->sortColumn = last;
    d->sortAscending = true;
    // A part of the list: its blank row goes first.
    ASSERT_TRUE(d->Sorter().Sort(1, 3));
    // Rows 1 to 3 held IBM, a blank and MSFT. The blank row now stands where IBM's cells were
    // filled, and AAPL in row 4 was outside the sorted part.
    ASSERT_EQ(Rows(3)[0], QString());
    for (int c = 1; c <= last; ++c)
        EXPECT_TRUE(At(1, c).isEmpty()) << c << ": " << At(1, c).toStdString();
    grid->SetSelectedRange(1, 1, 1, last);
    d->OnEditCopy();
    // A blank row still copies as a line of its own, made of the tabs between its empty cells.
    EXPECT_EQ(Clipboard::text(), QString(last - 1, QLatin1Char('\t')) + QStringLiteral("\r\n"));
}

TEST_F(QuoteboardEdit, QuoteCellsKeepTheirValuesWhenTheGridIsRebuiltWithNoNewTrades)
{
    Open(QStringLiteral("Quiet"), QStringLiteral("IBM:1;MSFT:2;"));
    const int last = Col("Last");
    ASSERT_TRUE(StepUntil([&] { return !At(1, last).isEmpty() && !At(2, last).isEmpty(); }));
    const QString before = At(2, last);
    // The clock stands still: nothing new reaches the list.
    d->OnShowEllipsis();
    // The feed is not stepped after the value was read, so a cell that lost its text in the
    // rebuild would get no new trade to fill it again.
    EXPECT_EQ(At(2, last), before);
    // A new symbol in another row must not disturb the cells of row 2 either.
    Type(3, Col("Symbol"), QStringLiteral("AAPL"));
    EXPECT_EQ(At(2, last), before);
}
