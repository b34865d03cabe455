// The grid control, the grid cell span: layout, bad input, editing,
// selection, dividers, notifications, rows made on first use.
#include "outside/gridtestparts.h"
#include "outside/grid/gridctrl.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "outside/grid/gridcellspan.h"
#include "outside/grid/gridprintdialog.h"
#include "feedwire/suiteconstants.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <map>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace halv;
using namespace gridtest;

TEST(CGridCtrl, BadCountsAndCellsDoNothing)
{
    CGridCtrl grid;
    fill(grid, 4, 3);
    EXPECT_FALSE(grid.SetRowCount(-1));
    EXPECT_FALSE(grid.SetColumnCount(-5));
    EXPECT_FALSE(grid.SetRowCount(INT_MAX));
    EXPECT_FALSE(grid.SetColumnCount(9'000'000)); // more stored cells than memory
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    struct Case {
        int row, col;
    } const outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100, 100}, {INT_MIN, INT_MAX}};
    for (const Case& c : outside) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
        EXPECT_FALSE(grid.SetItemText(c.row, c.col, QStringLiteral("x")));
        EXPECT_TRUE(grid.GetItemText(c.row, c.col).isEmpty());
        EXPECT_FALSE(grid.SetItemBkColour(c.row, c.col, Qt::red));
        EXPECT_FALSE(grid.SetItemFont(c.row, c.col, QFont()));
        EXPECT_FALSE(grid.SetItemState(c.row, c.col, GVIS_READONLY));
        EXPECT_EQ(grid.GetCell(c.row, c.col), nullptr);
        EXPECT_TRUE(grid.GetCellRect(c.row, c.col).isEmpty());
        EXPECT_FALSE(grid.EditCell(c.row, c.col));
        grid.RedrawCell(c.row, c.col);
        EXPECT_EQ(grid.SetCellType<CGridCellSpan>(c.row, c.col), nullptr);
    }
    EXPECT_FALSE(grid.SetRowHeight(4, 10));
    EXPECT_FALSE(grid.SetColumnWidth(-1, 10));
    EXPECT_FALSE(grid.SetRowHeight(1, -3));
    EXPECT_FALSE(grid.SwapRows(0, 4));
    // Fixed counts beyond the counts are clamped, and follow a shrink.
    EXPECT_TRUE(grid.SetFixedColumnCount(7));
    EXPECT_EQ(grid.GetFixedColumnCount(), 3);
    grid.SetFixedRowCount(3);
    grid.SetRowCount(2);
    EXPECT_EQ(grid.GetFixedRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("1,2"));
}

TEST(CGridCtrl, CellsAreSmallKeepTheirLookAndTravelWithTheirRow)
{
    static_assert(sizeof(CGridCell) == 40);
    CGridCtrl grid;
    fill(grid, 5, 4);
    const QFont bold = CGridCtrl::MakeFont(QStringLiteral("DejaVu Sans"), -14, kFontWeightBold, true, true, true);
    grid.SetItemFont(2, 1, bold);
    grid.SetItemBkColour(2, 1, Qt::yellow);
    grid.SetItemFgColour(2, 1, Qt::blue);
    grid.SetItemFormat(2, 1, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    grid.SetItemData(2, 1, 4711);
    grid.SetRowHeight(2, 33);
    const QFont got = grid.GetItemFont(2, 1);
    EXPECT_EQ(got.pixelSize(), 14);
    EXPECT_TRUE(got.bold() && got.italic() && got.underline() && got.strikeOut());
    EXPECT_EQ(grid.GetItemFormat(2, 1), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // An invalid colour is the grid's own: the region's default, else the
    // palette's.
    EXPECT_FALSE(grid.GetItemBkColour(3, 1).isValid());
    grid.SetDefaultColours(false, false, QColor(0x20, 0x20, 0x20), Qt::green);
    EXPECT_EQ(grid.CellBackColour(*grid.GetCell(3, 1), 3, 1, false), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(grid.CellTextColour(*grid.GetCell(2, 1), 2, 1, false), QColor(Qt::blue));
    EXPECT_NE(grid.CellBackColour(*grid.GetCell(0, 1), 0, 1, false), QColor(0x20, 0x20, 0x20));
    // The grid's own font reaches every cell without one of its own.
    QFont big = grid.font();
    big.setPixelSize(22);
    grid.setFont(big);
    EXPECT_EQ(grid.GetItemFont(3, 2).pixelSize(), 22);
    EXPECT_EQ(grid.GetItemFont(2, 1).pixelSize(), 14);
    grid.SetDefaultFont(false, false, CGridCtrl::MakeFont(QStringLiteral("DejaVu Sans"), 30));
    EXPECT_EQ(grid.GetItemFont(3, 2).pixelSize(), 30);
    EXPECT_GT(grid.GetDefaultRowHeight(), 30);

    // The type changes at run time and keeps the look; rows swap with it.
    ASSERT_NE(grid.SetCellType<CGridCellSpan>(2, 1), nullptr);
    EXPECT_STREQ(grid.GetCell(2, 1)->ClassName(), "CGridCellSpan");
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("2,1"));
    EXPECT_EQ(grid.GetItemBkColour(2, 1), QColor(Qt::yellow));
    ASSERT_TRUE(grid.SwapRows(2, 4));
    EXPECT_NE(dynamic_cast<CGridCellSpan*>(grid.GetCell(4, 1)), nullptr);
    EXPECT_EQ(dynamic_cast<CGridCellSpan*>(grid.GetCell(2, 1)), nullptr);
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("2,1"));
    EXPECT_EQ(grid.GetItemData(4, 1), 4711);
    EXPECT_EQ(grid.GetRowHeight(4), 33);
    EXPECT_EQ(grid.GetItemFgColour(4, 1), QColor(Qt::blue));
    // Growing the row keeps each cell's type (cells move by their own type).
    grid.SetColumnCount(40);
    EXPECT_NE(dynamic_cast<CGridCellSpan*>(grid.GetCell(4, 1)), nullptr);
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("2,1"));
}

TEST(CGridCtrl, CellsNeverWrittenReadAsNewAndAColumnShrinkDropsItsCells)
{
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(150);
    for (int c : {0, 5, 149}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(grid.GetItemText(2, c).isEmpty());
        EXPECT_EQ(grid.GetItemState(2, c), 0u);
        EXPECT_FALSE(grid.GetItemBkColour(2, c).isValid());
        EXPECT_EQ(grid.GetItemFormat(2, c), grid.GetItemFormat(1, 1));
        EXPECT_TRUE(grid.IsCellEditable(2, c));
        EXPECT_TRUE(grid.SetItemText(2, c, QString())); // an empty text where none was
    }
    grid.SetItemText(2, 149, QStringLiteral("far"));
    grid.SetItemBkColour(2, 148, Qt::red);
    grid.SetItemData(2, 147, 7);
    EXPECT_EQ(grid.GetItemText(2, 149), QStringLiteral("far"));
    EXPECT_EQ(grid.GetItemBkColour(2, 148), QColor(Qt::red));
    EXPECT_EQ(grid.GetItemData(2, 147), 7);
    // Columns taken away and given back come back new.
    ASSERT_TRUE(grid.SetColumnCount(10));
    ASSERT_TRUE(grid.SetColumnCount(150));
    EXPECT_TRUE(grid.GetItemText(2, 149).isEmpty());
    EXPECT_FALSE(grid.GetItemBkColour(2, 148).isValid());
    EXPECT_EQ(grid.GetItemData(2, 147), 0);
    // A span over cells not made yet: the owner stays where it was while
    // they are made and turned.
    auto* owner = grid.SetCellType<CGridCellSpan>(1, 1);
    ASSERT_TRUE(owner->SetSpan(grid, 1, 149, 140));
    EXPECT_EQ(owner, grid.GetCell(1, 1));
    EXPECT_EQ(owner->GetSpan(), 140);
    EXPECT_TRUE(dynamic_cast<CGridCellSpan*>(grid.GetCell(1, 141))->IsCovered());
    EXPECT_EQ(dynamic_cast<CGridCellSpan*>(grid.GetCell(1, 142)), nullptr);
}

TEST(CGridCtrl, SymbolFaceDrawsArrowsAndBullet)
{
    const struct {
        QString in;
        bool symbol;
        QString out;
    } cases[] = {
        {QString(QChar(0xAD)), true, QString(QChar(0x2191))},
        {QString(QChar(0xAF)), true, QString(QChar(0x2193))},
        {QString(QChar(0xB7)), true, QString(QChar(0x2022))},
        {QStringLiteral("a") + QChar(0xAD), false, QStringLiteral("a") + QChar(0xAD)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGridCtrl::DisplayText(c.in, c.symbol), c.out);
    CGridCtrl grid;
    fill(grid, 2, 2);
    grid.SetItemFont(1, 1, CGridCtrl::MakeFont(QStringLiteral("Symbol"), 12));
    EXPECT_EQ(grid.GetItemFont(1, 1).family(), QStringLiteral("Symbol"));
    const auto& entry = grid.CellFont(*grid.GetCell(1, 1), 1, 1);
    EXPECT_TRUE(entry.symbol);
    EXPECT_NE(entry.drawFont.family(), QStringLiteral("Symbol"));
}

// A cell too narrow for its text never hides the cut: a right-aligned or
// centred number keeps its leading digits and ends in an ellipsis, whatever
// the format's ellipsis flag; left-aligned text is only shortened when asked.
TEST(CGridCtrl, ATooWideNumberKeepsItsLeadingDigitsAndShowsTheCut)
{
    const QFontMetrics metrics(QApplication::font());
    const QString volume = QStringLiteral("10,016,836");
    const int narrow = metrics.horizontalAdvance(QStringLiteral("0016836"));
    const struct {
        unsigned format;
        int width;
        bool cut;
    } cases[] = {
        {DT_RIGHT | DT_SINGLELINE, narrow, true},
        {DT_RIGHT | DT_SINGLELINE | DT_END_ELLIPSIS, narrow, true},
        {DT_CENTER | DT_SINGLELINE, narrow, true},
        {DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS, narrow, true},
        {DT_LEFT | DT_SINGLELINE, narrow, false},
        {DT_RIGHT | DT_SINGLELINE, metrics.horizontalAdvance(volume), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const QString shown = CGridCell::FitText(volume, c.format, metrics, c.width);
        if (!c.cut) {
            EXPECT_EQ(shown, volume);
            continue;
        }
        EXPECT_TRUE(shown.startsWith(QStringLiteral("10"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
    }
}

TEST(CGridCtrl, FixedRowsStayWhileHiddenOnesAreSkipped)
{
    CGridCtrl grid;
    fill(grid, 200, 30);
    Shown shown(grid);
    grid.SetRowHeight(3, 0);
    grid.SetColumnWidth(2, 0);
    EXPECT_FALSE(grid.IsCellVisible(3, 1));
    EXPECT_FALSE(grid.IsCellVisible(1, 2));
    // The point below row 2 is row 4's.
    const QRect r2 = grid.GetCellRect(2, 1);
    EXPECT_EQ(grid.GetCellFromPt(QPoint(r2.center().x(), r2.bottom() + 2)), (CCellID{4, 1}));
    grid.SetScrollPos(SB_VERT, 50 * grid.GetDefaultRowHeight());
    grid.SetScrollPos(SB_HORZ, 10 * 64);
    EXPECT_EQ(grid.GetCellRect(0, 0).topLeft(), QPoint(0, 0));
    EXPECT_EQ(grid.GetCellRect(0, 15).top(), 0);
    EXPECT_EQ(grid.GetCellRect(60, 0).left(), 0);
    EXPECT_FALSE(grid.IsCellVisible(5, 5));
    EXPECT_TRUE(grid.IsCellVisible(60, 15));
    // Rows scroll whole: the first scrolled row starts under the fixed row.
    const int first = grid.VisibleRows().first;
    EXPECT_EQ(grid.GetCellRect(first, 15).top(), grid.GetFixedRowHeight());
}

TEST(CGridCtrl, ADividerSeparatesLockedFromScrolledColumns)
{
    CGridCtrl grid;
    fill(grid, 40, 30);
    grid.SetFixedColumnCount(3);
    Shown shown(grid);
    grid.SetScrollPos(SB_HORZ, 5 * 64 + 30);
    const int edge = grid.GetFixedColumnWidth();
    const QImage image = grid.viewport()->grab().toImage();
    const QColor shadow = grid.palette().color(QPalette::Shadow);
    // The whole height of the rows, headers included, on both sides of the edge.
    const int bottom = grid.GetCellRect(grid.VisibleRows().second, 4).bottom();
    for (int y : {1, grid.GetFixedRowHeight() + 2, bottom / 2, bottom - 1})
        for (int x : {edge - 1, edge}) {
            SCOPED_TRACE(testing::Message() << x << ',' << y);
            EXPECT_LT(qGray(image.pixel(x, y)), qGray(shadow.rgb()) + 24);
        }
}

TEST(CGridCtrl, EditStartsOnF2OrTypingAndTheHookGetsTheText)
{
    HookGrid grid;
    fill(grid, 6, 4);
    Shown shown(grid);
    grid.SetItemState(2, 2, GVIS_READONLY);

    grid.SetFocusCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.IsEditing());
    QLineEdit* edit = grid.InPlaceEdit();
    edit->setText(QStringLiteral("MSFT"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(std::tie(grid.row, grid.col, grid.text), std::make_tuple(1, 1, QStringLiteral("MSFT")));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("MSFT"));

    // A typed character opens the edit with that character.
    grid.SetFocusCell(3, 2);
    QTest::keyClicks(&grid, QStringLiteral("i"));
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.InPlaceEdit()->text(), QStringLiteral("i"));
    QTest::keyClicks(grid.InPlaceEdit(), QStringLiteral("bm"));
    grid.EndEditing(); // the program ends it
    EXPECT_EQ(grid.GetItemText(3, 2), QStringLiteral("ibm"));

    // Escape drops the edit; read-only, fixed and a non-editable grid refuse.
    ASSERT_TRUE(grid.EditCell(4, 3));
    QTest::keyClicks(grid.InPlaceEdit(), QStringLiteral("zz"));
    QTest::keyClick(grid.InPlaceEdit(), Qt::Key_Escape);
    EXPECT_EQ(grid.GetItemText(4, 3), QStringLiteral("4,3"));
    EXPECT_FALSE(grid.EditCell(2, 2));
    EXPECT_FALSE(grid.EditCell(0, 2));
    grid.SetFocusCell(2, 2);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_FALSE(grid.IsEditing());
    grid.SetEditable(false);
    EXPECT_FALSE(grid.EditCell(4, 3));

    // A grid closed with an edit open goes quietly.
    auto other = std::make_unique<HookGrid>();
    fill(*other, 3, 3);
    Shown otherShown(*other);
    ASSERT_TRUE(other->EditCell(1, 1));
    other.reset();
}

TEST(CGridCtrl, ClicksSelectAndTellTheOwner)
{
    CGridCtrl grid;
    grid.SetDlgCtrlID(1002);
    fill(grid, 10, 6);
    Shown shown(grid);
    Recorder rec(grid);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 3, 2));
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{3, 2}));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{3, 2, 3, 2}));
    ASSERT_NE(rec.last(GVN_SELCHANGED), nullptr);
    EXPECT_EQ(rec.last(GVN_SELCHANGED)->senderId, 1002);
    EXPECT_EQ(rec.last(GVN_SELCHANGED)->row, 3);
    EXPECT_EQ(rec.last(GVN_SELCHANGED)->col, 2);

    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{3, 2, 4, 3}));
    EXPECT_TRUE(grid.GetItemState(4, 3) & GVIS_SELECTED);
    EXPECT_TRUE(grid.GetItemState(4, 3) & GVIS_FOCUSED);

    // Header clicks: a column, a row, or nothing when switched off.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 0, 4));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{1, 4, 9, 4}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 5, 0));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{5, 1, 5, 5}));
    grid.SetFixedRowSelection(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 0, 2));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{5, 1, 5, 5}));

    // List mode selects whole rows.
    grid.SetListMode(true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 7, 3));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{7, 1, 7, 5}));

    const int before = rec.count(NM_DBLCLK);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(grid, 6, 2));
    ASSERT_EQ(rec.count(NM_DBLCLK), before + 1);
    EXPECT_EQ(rec.last(NM_DBLCLK)->row, 6);
    EXPECT_EQ(rec.last(NM_DBLCLK)->col, 2);
}

TEST(CGridCtrl, DividersSizeAndFitColumns)
{
    CGridCtrl grid;
    fill(grid, 5, 4);
    Shown shown(grid);
    grid.SetItemText(3, 2, QStringLiteral("a much longer text than the column holds"));
    const QRect header = grid.GetCellRect(0, 1);
    const QPoint divider(header.right(), header.center().y());
    EXPECT_EQ(grid.ColumnDividerAt(divider), 1);
    EXPECT_EQ(grid.ColumnDividerAt(header.center()), -1);

    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, divider);
    EXPECT_TRUE(grid.IsSizing());
    QMouseEvent move(QEvent::MouseMove, QPointF(divider + QPoint(30, 0)), grid.viewport()->mapToGlobal(QPointF(divider + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, divider + QPoint(30, 0));
    EXPECT_FALSE(grid.IsSizing());
    EXPECT_EQ(grid.GetColumnWidth(1), 64 + 30);

    // Dragging never loses a column unless hiding is allowed.
    const QRect h2 = grid.GetCellRect(0, 2);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(h2.right(), h2.center().y()));
    QMouseEvent left(QEvent::MouseMove, QPointF(h2.left() - 50, h2.center().y()), grid.viewport()->mapToGlobal(QPointF(h2.left() - 50, h2.center().y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &left);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(h2.left() - 50, h2.center().y()));
    EXPECT_EQ(grid.GetColumnWidth(2), 1);

    // A double click on the divider fits the column to its longest text.
    grid.SetColumnWidth(2, 64);
    const QRect h2b = grid.GetCellRect(0, 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(h2b.right(), h2b.center().y()));
    const int fitted = grid.GetColumnWidth(2);
    EXPECT_GT(fitted, 200);
    EXPECT_EQ(fitted, grid.GetCell(3, 2)->GetCellExtent(grid, 3, 2).width());
    grid.AutoSizeRows();
    EXPECT_GE(grid.GetRowHeight(3), QFontMetrics(grid.GetItemFont(3, 2)).height());
}

TEST(CGridCellSpan, SetSpanCoversTheRowAndStopsAtAnotherSpan)
{
    CGridCtrl grid;
    fill(grid, 4, 8);
    // Count 0 or below: nothing covered, true.
    for (int count : {0, -3}) {
        auto* cell = grid.SetCellType<CGridCellSpan>(1, 1);
        EXPECT_TRUE(cell->SetSpan(grid, 1, 7, count));
        EXPECT_EQ(dynamic_cast<CGridCellSpan*>(grid.GetCell(1, 2)), nullptr);
    }
    // Column 3 already a span: column 2 covered, false.
    grid.SetCellType<CGridCellSpan>(2, 3);
    auto* owner = grid.SetCellType<CGridCellSpan>(2, 1);
    EXPECT_FALSE(owner->SetSpan(grid, 2, 7, 7));
    auto* covered = dynamic_cast<CGridCellSpan*>(grid.GetCell(2, 2));
    ASSERT_NE(covered, nullptr);
    EXPECT_TRUE(covered->IsCovered());
    EXPECT_EQ(covered->OwnerColumn(), 1);
    EXPECT_FALSE(dynamic_cast<CGridCellSpan*>(grid.GetCell(2, 3))->IsCovered());

    // The watch list's call: the rest of the row, all read-only, no extent.
    owner = grid.SetCellType<CGridCellSpan>(3, 1);
    EXPECT_TRUE(owner->SetSpan(grid, 3, 7, 7));
    EXPECT_EQ(owner->GetSpan(), 7);
    for (int c = 2; c < 8; ++c) {
        EXPECT_TRUE(grid.GetItemState(3, c) & GVIS_READONLY);
        EXPECT_FALSE(grid.IsCellEditable(3, c));
        EXPECT_EQ(grid.GetCell(3, c)->GetCellExtent(grid, 3, c), QSize(0, 0));
    }
    EXPECT_EQ(owner->GetCellExtent(grid, 3, 1), QSize(0, 0));
    // An ended edit leaves the owner without its span.
    owner->OnEndEdit();
    EXPECT_EQ(owner->GetSpan(), 0);
}

TEST(CGridCellSpan, TheFirstCoveredCellInViewShowsTheText)
{
    CGridCtrl grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(21);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetGridLines(GVL_NONE);
    for (int c = 0; c < 21; ++c)
        grid.SetColumnWidth(c, 60);
    Shown shown(grid, {500, 120});
    auto* owner = grid.SetCellType<CGridCellSpan>(1, 1);
    grid.SetItemText(1, 1, QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"));
    owner->SetSpan(grid, 1, 20, 20);
    grid.SetScrollPos(SB_HORZ, 5 * 60); // columns 1 to 5 out of view
    ASSERT_FALSE(grid.IsCellVisible(1, 1));
    const QImage image = grid.viewport()->grab().toImage();
    // Dark text pixels right at the first visible covered cell's left edge.
    const QRect first = grid.GetCellRect(1, 6);
    ASSERT_FALSE(first.isEmpty());
    int dark = 0;
    for (int x = first.left(); x < first.left() + 20; ++x)
        for (int y = first.top(); y <= first.bottom(); ++y)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
    // And no text in a row without one.
    const QRect plain = grid.GetCellRect(2, 6);
    int darkPlain = 0;
    for (int x = plain.left(); x < plain.left() + 20; ++x)
        for (int y = plain.top(); y <= plain.bottom(); ++y)
            darkPlain += qGray(image.pixel(x, y)) < 100;
    EXPECT_EQ(darkPlain, 0);
}

// Dark pixels in the first 20 pixels of a rectangle of an image.
int darkAtLeft(const QImage& image, const QRect& r)
{
    int dark = 0;
    for (int x = r.left(); x < r.left() + 20 && x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// Makes a pending row's cells when asked, and counts the asks by row.
class LazyGrid : public CGridCtrl {
public:
    std::map<int, int> asked;

protected:
    void PrepareRow(int row) override
    {
        ++asked[row];
        SetItemText(row, 1, QStringLiteral("made %1").arg(row));
        SetItemState(row, 2, GVIS_READONLY);
    }
};

TEST(CGridCtrl, APendingRowIsMadeOnceOnItsFirstUseWhateverTheUse)
{
    // Each use of a pending row sees the cells its owner makes, made once.
    const struct {
        const char* use;
        void (*touch)(LazyGrid&, int row);
    } uses[] = {
        {"text read", [](LazyGrid& g, int r) { EXPECT_EQ(g.GetItemText(r, 1), QStringLiteral("made %1").arg(r)); }},
        {"state read", [](LazyGrid& g, int r) { EXPECT_TRUE(g.GetItemState(r, 2) & GVIS_READONLY); }},
        {"editable asked", [](LazyGrid& g, int r) { EXPECT_FALSE(g.IsCellEditable(r, 2)); }},
        {"cell looked for", [](LazyGrid& g, int r) { EXPECT_NE(g.FindCell(r, 1), nullptr); }},
        {"text written", [](LazyGrid& g, int r) {
             g.SetItemText(r, 3, QStringLiteral("x"));
             EXPECT_EQ(g.GetItemText(r, 1), QStringLiteral("made %1").arg(r));
         }},
        {"written over", [](LazyGrid& g, int r) {
             g.SetItemText(r, 1, QStringLiteral("later"));
             EXPECT_EQ(g.GetItemText(r, 1), QStringLiteral("later"));
         }},
        {"font asked", [](LazyGrid& g, int r) { g.GetItemFont(r, 1); }},
        {"sized", [](LazyGrid& g, int r) { g.AutoSizeRow(r); }},
        {"cell end asked", [](LazyGrid& g, int r) { EXPECT_GE(g.CellColumnEnd(r), 3); }},
    };
    for (const auto& use : uses) {
        LazyGrid grid;
        grid.SetRowCount(6);
        grid.SetColumnCount(4);
        for (int r = 1; r < 6; ++r)
            grid.SetRowPending(r);
        use.touch(grid, 3);
        use.touch(grid, 3);
        EXPECT_EQ(grid.asked, (std::map<int, int>{{3, 1}})) << use.use;
        EXPECT_FALSE(grid.IsRowPending(3)) << use.use;
        EXPECT_TRUE(grid.IsRowPending(4)) << use.use;
        // The row data and row-level states ask nothing.
        grid.SetItemData(4, 1, 7);
        EXPECT_EQ(grid.GetItemData(4, 1), 7);
        grid.SetRowSpanned(4, true);
        EXPECT_TRUE(grid.IsRowPending(4)) << use.use;
    }

    // Drawn rows are made; rows out of view stay pending. The flag travels
    // with its row and goes with a row count cut; bad rows are ignored.
    LazyGrid grid;
    grid.SetRowCount(500);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    for (int r = 1; r < 500; ++r)
        grid.SetRowPending(r);
    Shown shown(grid, {300, 200});
    grid.viewport()->grab();
    EXPECT_TRUE(grid.asked.count(1));
    EXPECT_TRUE(grid.IsRowPending(499));
    EXPECT_LT(grid.asked.size(), size_t(100));
    grid.SwapRows(1, 499);
    EXPECT_TRUE(grid.IsRowPending(1));
    EXPECT_FALSE(grid.IsRowPending(499));
    grid.SetRowCount(400);
    grid.SetRowCount(500);
    EXPECT_FALSE(grid.IsRowPending(450));
    for (int bad : {-1, 500, 5000}) {
        grid.SetRowPending(bad);
        EXPECT_FALSE(grid.IsRowPending(bad));
    }
}

TEST(CGridCtrl, ASpannedRowDrawsItsFirstDataCellAcrossWithoutMakingCells)
{
    CGridCtrl grid;
    grid.SetRowCount(4);
    grid.SetColumnCount(21);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(2); // column 1 locked, the rest scroll
    grid.SetGridLines(GVL_NONE);
    grid.SetEditable(true);
    for (int c = 0; c < 21; ++c)
        grid.SetColumnWidth(c, 60);
    grid.SetItemText(1, 1, QString(80, QLatin1Char('M')));
    grid.SetItemText(2, 1, QString(80, QLatin1Char('M')));
    grid.SetRowSpanned(1, true);
    Shown shown(grid, {500, 120});
    EXPECT_TRUE(grid.IsRowSpanned(1));
    EXPECT_FALSE(grid.IsRowSpanned(2));
    for (int bad : {-1, 4, 400})
        EXPECT_FALSE(grid.IsRowSpanned(bad));
    grid.SetRowSpanned(-1, true); // ignored
    grid.SetRowSpanned(4, true);

    // Scrolled: the text goes on in the first scrolled column in view; a
    // plain row keeps its long text to its own cell.
    grid.SetScrollPos(SB_HORZ, 5 * 60);
    const QImage image = grid.viewport()->grab().toImage();
    const QRect first = grid.GetCellRect(1, 7);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_GT(darkAtLeft(image, first), 10);
    EXPECT_EQ(darkAtLeft(image, grid.GetCellRect(2, 7)), 0);
    // Nothing made for the covered columns, drawing included; none edits.
    for (int c = 2; c < 21; ++c)
        EXPECT_EQ(grid.FindCell(1, c), nullptr) << c;
    EXPECT_TRUE(grid.IsCellEditable(2, 7));
    EXPECT_FALSE(grid.IsCellEditable(1, 7));
    // Auto-sizing does not widen a column for the row's long text.
    grid.SetItemText(2, 1, QStringLiteral("M"));
    ASSERT_TRUE(grid.AutoSizeColumn(1, GVS_DATA));
    EXPECT_LT(grid.GetColumnWidth(1), 200);

    // The state travels with its row, and goes with a row count cut.
    grid.SwapRows(1, 3);
    EXPECT_FALSE(grid.IsRowSpanned(1));
    EXPECT_TRUE(grid.IsRowSpanned(3));
    grid.SetRowCount(3);
    EXPECT_FALSE(grid.IsRowSpanned(3));
    grid.SetRowCount(4);
    EXPECT_FALSE(grid.IsRowSpanned(3));
}

TEST(CGridCtrl, PastARowsCellEndEveryCellReadsBlank)
{
    CGridCtrl grid;
    grid.SetRowCount(4);
    grid.SetColumnCount(200);
    grid.SetFixedColumnCount(2);
    auto blankFrom = [&](int row, int from) {
        for (int c = from; c < grid.GetColumnCount(); ++c)
            if (grid.FindCell(row, c) || !grid.GetItemText(row, c).isEmpty())
                return false;
        return true;
    };
    // Fixed columns take a state write on a blank cell: they count.
    EXPECT_EQ(grid.CellColumnEnd(1), 2);
    grid.SetItemText(1, 5, QStringLiteral("x"));
    const int end = grid.CellColumnEnd(1);
    EXPECT_GT(end, 5);
    EXPECT_LT(end, grid.GetColumnCount());
    EXPECT_TRUE(blankFrom(1, end));
    grid.SetItemText(1, 199, QStringLiteral("y"));
    EXPECT_EQ(grid.CellColumnEnd(1), 200);
    for (int bad : {-1, 4})
        EXPECT_EQ(grid.CellColumnEnd(bad), 0);
}

// Paints of a widget, each with the text a cell held when it was painted.
struct PaintLog : QObject {
    CGridCtrl& grid;
    std::vector<QString> painted;
    explicit PaintLog(CGridCtrl& g) : grid(g) { grid.viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted.push_back(grid.GetItemText(1, 1));
        return false;
    }
};

TEST(CGridCtrl, LiveWritesArePaintedAtAPaceAndTheLastOneAlways)
{
    CGridCtrl grid;
    grid.SetRowCount(4);
    grid.SetColumnCount(3);
    Shown shown(grid, {300, 200});
    PaintLog log(grid);
    // A first live write after a quiet spell is painted at once.
    grid.SetItemText(1, 1, QStringLiteral("first"));
    grid.InvalidateLive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.painted.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(log.painted.back(), QStringLiteral("first"));

    // Writes as fast as they come, the event loop turning after each.
    QElapsedTimer clock;
    clock.start();
    const size_t before = log.painted.size();
    int writes = 0;
    while (clock.elapsed() < 10 * kLivePaintMs) {
        grid.SetItemText(1, 1, QString::number(++writes));
        grid.InvalidateLive();
        QCoreApplication::processEvents();
    }
    const size_t during = log.painted.size() - before;
    EXPECT_LE(during, size_t(clock.elapsed() / kLivePaintMs + 2)) << writes << " writes";
    // The last write is painted, without another write to carry it.
    const QString last = QString::number(writes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.painted.back() == last; }, halvtest::kWaitLimitMs)) << log.painted.back().toStdString();
}
