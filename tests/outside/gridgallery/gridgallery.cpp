// grid_gallery: draws the grid control's looks offscreen into a folder, as
// PNG screenshots and printed PDF files, for people and tests to look at.
#include "outside/grid/gridctrl.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "outside/grid/gridcellspan.h"
#include "outside/grid/gridprintdialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>
#include <cstdio>

using namespace halv;

namespace {

// The PNG and PDF names listed here are spelled out again in the drawing functions below, so a
// renamed or added picture has to be changed in both places. It goes to stdout for help, and to
// stderr with status 2 when no folder is given.
const char* const kUsage =
    "Usage: grid_gallery FOLDER\n"
    "Draws the grid control offscreen into FOLDER: grid-frozen.png, grid-cells.png,\n"
    "grid-hidden.png, grid-span.png, grid-edit.png, grid-virtual.png, and the printed\n"
    "grid-print-fit.pdf, grid-print-100.pdf, grid-print-75.pdf, grid-print-50.pdf and\n"
    "grid-print-pages.pdf. Exit status: 0 when every file was written, 1 otherwise,\n"
    "2 for a wrong command line.\n";

const QColor kUp(0, 128, 0);
const QColor kDown(200, 0, 0);
const QColor kHeaderBlue(0x1F, 0x3A, 0x5F);

// Rows beyond the thirtieth wrap around with a modulo in the long grids, but edit() indexes the
// table directly with 1 to 9, so it must keep at least ten entries.
const char* const kSymbols[] = {"MSFT", "AAPL", "IBM",  "ORCL", "INTC", "CSCO", "AMZN", "GOOG", "NVDA", "AMD",
                                "QCOM", "TXN",  "ADBE", "CRM",  "NFLX", "PYPL", "SBUX", "COST", "PEP",  "KO",
                                "WMT",  "DIS",  "BA",   "CAT",  "GE",   "MMM",  "HON",  "JNJ",  "PFE",  "MRK"};
constexpr int kSymbolCount = int(std::size(kSymbols));

// Starts true and is only ever cleared, so one failure is remembered while the remaining pictures
// are still drawn. main() turns it into the exit status.
bool g_ok = true;

// Showing the widget and running the pending events lets Qt finish layout before grab() renders
// it. The image format follows from the suffix of the path. A failed write is reported and clears
// g_ok, but does not stop the program.
void save(QWidget& widget, const QString& path)
{
    widget.show();
    QApplication::processEvents();
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "grid_gallery: cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

// Size, counts and one fixed row and column.
void layout(CGridCtrl& grid, QSize size, int rows, int cols)
{
    grid.resize(size);
    // The totals come first, so the row and column that are then fixed already exist.
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
}

// QString::number ignores the locale, so the decimal sign is a point on every machine.
QString price(double v)
{
    return QString::number(v, 'f', 2);
}

// A watch list: row numbers, symbols and quote columns, coloured by change.
void fillQuotes(CGridCtrl& grid, int rows, int lockedColumns)
{
    // This list sets the column count. Its 15 entries must match the row number, the symbol and
    // the 13 entries of values below, which are read with index c - 2.
    static const char* const names[] = {"", "Symbol", "Last", "Change", "% Chg", "Bid", "Ask", "Volume",
                                        "High", "Low", "Open", "Close", "Bid Size", "Ask Size", "Exchange"};
    const int cols = int(std::size(names));
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    // The row numbers are a fixed column of their own, so lockedColumns counts from the symbol on:
    // 2 keeps the numbers, Symbol and Last in place.
    grid.SetFixedColumnCount(1 + lockedColumns);
    QFont bold = grid.GetItemFont(0, 0);
    bold.setBold(true);
    for (int c = 0; c < cols; ++c) {
        grid.SetItemText(0, c, QString::fromLatin1(names[c]));
        grid.SetItemFont(0, c, bold);
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // frozen() computes its horizontal scroll position from the width of 72, so the two must
        // change together.
        grid.SetColumnWidth(c, c == 0 ? 40 : c == 7 ? 90 : 72);
    }
    for (int r = 1; r < rows; ++r) {
        // Everything is computed from the row number, so each run draws the same figures. Last
        // lies between 20 and 153, which keeps the percentage below from dividing by zero. Row 1
        // gives 20 + 37 / 3 = 32.33.
        const double last = 20 + (r * 37 % 400) / 3.0;
        // The remainder 0 to 40 is shifted to -20 to 20, so the change runs from -2.50 to 2.50 in
        // steps of an eighth. Row 1: 53 % 41 = 12, and (12 - 20) / 8 = -1.00.
        const double change = ((r * 53) % 41 - 20) / 8.0;
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemFont(r, 0, bold);
        grid.SetItemFormat(r, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetItemText(r, 1, QString::fromLatin1(kSymbols[(r - 1) % kSymbolCount]));
        // The order is that of the headings from Last on. Only a rise gets a sign added, since
        // price() already writes the minus of a fall and zero stays unsigned.
        const QString values[] = {price(last),
                                  (change > 0 ? QStringLiteral("+") : QString()) + price(change),
                                  QString::number(change / last * 100, 'f', 2) + QLatin1Char('%'),
                                  price(last - 0.01),
                                  price(last + 0.01),
                                  QString::number(100000 + r * 7919 % 900000),
                                  price(last + 1.25),
                                  price(last - 1.5),
                                  price(last - change),
                                  price(last - change * 0.9),
                                  QString::number(100 * (1 + r % 9)),
                                  QString::number(100 * (1 + r % 7)),
                                  QStringLiteral("NASDAQ")};
        for (int c = 2; c < cols; ++c) {
            grid.SetItemText(r, c, values[c - 2]);
            grid.SetItemFormat(r, c, (c == cols - 1 ? DT_LEFT : DT_RIGHT) | DT_BOTTOM | DT_SINGLELINE
                                         | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        // Eighths are exact in a double, so the comparison with zero is reliable. Row 29 is such a
        // case: 29 * 53 % 41 = 20, the change is 0.00 and the cells keep the grid's own colour.
        if (change != 0.0)
            for (int c : {2, 3, 4})
                grid.SetItemFgColour(r, c, change > 0 ? kUp : kDown);
    }
}

void frozen(const QString& dir)
{
    CGridCtrl grid;
    grid.resize(760, 360);
    fillQuotes(grid, 60, 2);
    // The focus cell lies inside the range selected next, on its bottom row, so the picture shows
    // both looks together.
    grid.SetFocusCell(24, 6);
    grid.SetSelectedRange(22, 5, 24, 7);
    grid.show();
    // Positions are in pixels. Twenty rows are scrolled away, which leaves row 21 first below the
    // header and the selection in rows 22 to 24 close to the top.
    grid.SetScrollPos(SB_VERT, 20 * grid.GetDefaultRowHeight());
    // Change, % Chg and Bid, 72 pixels each, are scrolled out, and 30 pixels more cut into Ask, so
    // the edge of the locked columns runs through a partly covered column.
    grid.SetScrollPos(SB_HORZ, 3 * 72 + 30);
    save(grid, dir + QStringLiteral("/grid-frozen.png"));
}

void cells(const QString& dir)
{
    CGridCtrl grid;
    // Nine rows are the header and one for each of the eight entries in lines; a new entry needs a
    // higher count here.
    layout(grid, {700, 330}, 9, 4);
    const char* const heads[] = {"Look", "Left", "Centre", "Right"};
    for (int c = 0; c < 4; ++c) {
        grid.SetItemText(0, c, QString::fromLatin1(heads[c]));
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetColumnWidth(c, c == 0 ? 190 : 160);
    }
    // One row's look. An invalid colour, written {}, leaves the grid's colour alone, and a height
    // of 0 leaves the default row height.
    struct Line {
        const char* name;
        QFont font;
        QColor fg, bk;
        unsigned vertical;
        int height;
    };
    // Taking the family from the grid itself means that the rows differ from its normal text only
    // in the style they name, except for the serif one.
    const QString face = grid.GetItemFont(1, 1).family();
    const Line lines[] = {
        {"Plain, centred vertically", CGridCtrl::MakeFont(face, 13), {}, {}, DT_VCENTER, 0},
        {"Bold 700", CGridCtrl::MakeFont(face, 13, kFontWeightBold), {}, {}, DT_VCENTER, 0},
        {"Italic, underlined", CGridCtrl::MakeFont(face, 13, kFontWeightNormal, true, true), {}, {}, DT_VCENTER, 0},
        {"Struck out", CGridCtrl::MakeFont(face, 13, kFontWeightNormal, false, false, true), {}, {}, DT_VCENTER, 0},
        {"Serif 17 px, at the bottom", CGridCtrl::MakeFont(QStringLiteral("DejaVu Serif"), 17), {}, {}, DT_BOTTOM, 34},
        {"Rising colours", CGridCtrl::MakeFont(face, 13, kFontWeightBold), Qt::white, kUp, DT_VCENTER, 0},
        {"Falling colours", CGridCtrl::MakeFont(face, 13, kFontWeightBold), Qt::white, kDown, DT_VCENTER, 0},
        {"Yellow on navy, ellipsis", CGridCtrl::MakeFont(face, 13), QColor(255, 230, 80), kHeaderBlue, DT_VCENTER, 0},
    };
    for (int i = 0; i < int(std::size(lines)); ++i) {
        const int r = i + 1;
        const Line& line = lines[i];
        grid.SetItemText(r, 0, QString::fromLatin1(line.name));
        if (line.height)
            grid.SetRowHeight(r, line.height);
        for (int c = 1; c < 4; ++c) {
            const unsigned h = c == 1 ? DT_LEFT : c == 2 ? DT_CENTER : DT_RIGHT;
            // Index 7 is the ellipsis entry, the last in lines; reordering the table means
            // changing this number.
            const bool longText = i == 7;
            grid.SetItemText(r, c, longText ? QStringLiteral("A text much longer than its column")
                                            : QStringLiteral("%1 %2").arg(QString::fromLatin1(heads[c])).arg(123.45 * r, 0, 'f', 2));
            grid.SetItemFont(r, c, line.font);
            grid.SetItemFormat(r, c, h | line.vertical | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (line.fg.isValid())
                grid.SetItemFgColour(r, c, line.fg);
            if (line.bk.isValid())
                grid.SetItemBkColour(r, c, line.bk);
        }
    }
    save(grid, dir + QStringLiteral("/grid-cells.png"));
}

void hidden(const QString& dir)
{
    CGridCtrl grid;
    layout(grid, {520, 250}, 12, 6);
    for (int c = 0; c < 6; ++c) {
        grid.SetItemText(0, c, c ? QString(QChar('A' + c - 1)) : QString());
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetColumnWidth(c, c ? 90 : 36);
    }
    // The rows and column that are hidden below get text like the others, so their labels would
    // show up in the picture if a size of zero were still drawn.
    for (int r = 1; r < 12; ++r) {
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemFormat(r, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        for (int c = 1; c < 6; ++c)
            grid.SetItemText(r, c, QStringLiteral("%1%2").arg(QChar('A' + c - 1)).arg(r));
    }
    // Rows 3 and 4 and column C hidden; the grid draws straight past them.
    grid.SetRowHeight(3, 0);
    grid.SetRowHeight(4, 0);
    // Column 0 holds the row numbers, so column 3 is the one lettered C, and the picture goes from
    // B to D.
    grid.SetColumnWidth(3, 0);
    save(grid, dir + QStringLiteral("/grid-hidden.png"));
}

void span(const QString& dir)
{
    CGridCtrl grid;
    constexpr int cols = 21; // row numbers and 20 columns
    layout(grid, {760, 300}, 12, cols);
    for (int c = 0; c < cols; ++c) {
        grid.SetItemText(0, c, c ? QStringLiteral("Col %1").arg(c) : QString());
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The scroll position at the end of this function is a multiple of this 70.
        grid.SetColumnWidth(c, c ? 70 : 36);
    }
    const QColor noteBk(255, 250, 205);
    for (int r = 1; r < 12; ++r) {
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemFormat(r, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Picks rows 2, 6 and 10 as annotation rows, with ordinary number rows between them.
        if (r % 4 == 2) {
            auto* owner = grid.SetCellType<CGridCellSpan>(r, 1);
            grid.SetItemText(r, 1, r == 2 ? QStringLiteral("# Annotation row: this text spans all twenty columns and stays readable when column 1 scrolls out of view")
                                          : QStringLiteral("# Earnings after the close: watch the tech names below"));
            // cols - 1 is 20, which is both the index of the last column and the number of columns
            // after the row numbers.
            owner->SetSpan(grid, r, cols - 1, cols - 1);
            // All twenty cells are coloured, not just the first one that holds the text, so the
            // whole row carries the note colours.
            for (int c = 1; c < cols; ++c) {
                grid.SetItemBkColour(r, c, noteBk);
                grid.SetItemFgColour(r, c, QColor(0x60, 0x40, 0x00));
            }
            grid.SetItemFont(r, 1, CGridCtrl::MakeFont(grid.GetItemFont(r, 1).family(), 13, kFontWeightNormal, true));
            // Skipping the number loop leaves the cells beneath the spanning text without any text
            // of their own.
            continue;
        }
        for (int c = 1; c < cols; ++c) {
            grid.SetItemText(r, c, price(10 + r * 1.5 + c * 0.25));
            grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    grid.SetScrollPos(SB_HORZ, 3 * 70); // columns 1 to 3 out of view
    save(grid, dir + QStringLiteral("/grid-span.png"));
}

void edit(const QString& dir)
{
    CGridCtrl grid;
    static const char* const names[] = {"", "Symbol", "Last", "Tick", "Change", "Bid Tick", "Notes"};
    const int cols = int(std::size(names));
    layout(grid, {600, 280}, 10, cols);
    QFont bold = grid.GetItemFont(0, 0);
    bold.setBold(true);
    for (int c = 0; c < cols; ++c) {
        grid.SetItemText(0, c, QString::fromLatin1(names[c]));
        grid.SetItemFont(0, c, bold);
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetColumnWidth(c, c == 0 ? 34 : c == 6 ? 150 : 76);
    }
    // These two calls only name the sort column and direction; nothing here sorts. The Last prices
    // made below already fall from 172.75 in row 1 to 114.75 in row 9, which agrees with a
    // descending mark.
    grid.SetSortColumn(2);
    grid.SetSortAscending(false);
    const QFont symbol = CGridCtrl::MakeFont(QStringLiteral("Symbol"), 14, kFontWeightBold);
    // Character codes to be drawn in the Symbol font set above. The loop colours the first as a
    // rise, the second as a fall and the third grey.
    const ushort marks[] = {0xAD, 0xAF, 0xB7};
    for (int r = 1; r < 10; ++r) {
        const double last = 180 - r * 7.25;
        const int trend = r % 3;
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemFormat(r, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // There is no modulo here, so the list starts at its second symbol and must reach index 9.
        grid.SetItemText(r, 1, QString::fromLatin1(kSymbols[r]));
        grid.SetItemText(r, 2, price(last));
        grid.SetItemFormat(r, 2, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        for (int c : {3, 5}) {
            // In column 3 the sum leaves trend itself, so the mark agrees with the Change column:
            // trend 0 is the rise of 1.25, 1 the fall of 0.75 and 2 no change. Column 5 is shifted
            // by two: in row 1 it takes index (1 + 5) % 3 = 0, a rise beside the fall in column 3.
            grid.SetItemText(r, c, QString(QChar(marks[(trend + c) % 3])));
            grid.SetItemFont(r, c, symbol);
            grid.SetItemFormat(r, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            const ushort m = marks[(trend + c) % 3];
            grid.SetItemFgColour(r, c, m == 0xAD ? kUp : m == 0xAF ? kDown : QColor(Qt::darkGray));
        }
        const double change = trend == 0 ? 1.25 : trend == 1 ? -0.75 : 0.0;
        grid.SetItemText(r, 4, (change > 0 ? QStringLiteral("+") : QString()) + price(change));
        grid.SetItemFormat(r, 4, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (change != 0.0)
            grid.SetItemFgColour(r, 4, change > 0 ? kUp : kDown);
    }
    grid.SetItemText(2, 6, QStringLiteral("Buy under 165"));
    grid.show();
    grid.SetFocusCell(4, 6);
    grid.SetSelectedRange(4, 6, 4, 6);
    // The picture has to be taken between this call and EndEditing(), while the cell is still
    // being edited.
    grid.EditCell(4, 6, QStringLiteral("Earnings on Thursday"));
    save(grid, dir + QStringLiteral("/grid-edit.png"));
    grid.EndEditing();
}

// Time and sales: 100,000 trades asked for cell by cell.
void virtualGrid(const QString& dir)
{
    CHalvGridCtrl grid;
    grid.resize(560, 330);
    // Virtual mode is set before the large row count, and no cell text is stored in this function;
    // the callback supplies it on request.
    grid.SetVirtualMode(true);
    static const char* const names[] = {"Time", "Price", "Size", "Bid", "Ask", "Exch"};
    constexpr int rows = 100'000;
    // The extra row is the header at row 0, so a row's number is also its trade number, from 1 to
    // 100,000.
    grid.SetRowCount(rows + 1);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetGridBkColor(QColor(0xC0, 0xC0, 0xC0));
    grid.SetGridLines(GVL_HORZ);
    for (int c = 0; c < 6; ++c)
        grid.SetColumnWidth(c, c == 0 ? 110 : 84);
    // The lambda captures nothing; it can use names because that array is static. What it writes
    // through item goes straight into the caller's record. Results depend on the row and column
    // alone, so cells may be asked for in any order and as often as needed.
    grid.SetCallbackFunc([](GridNotifyRecord& rec, qintptr) {
        GridItem& item = rec.item;
        if (item.row == 0) {
            item.text = QString::fromLatin1(names[item.col]);
            item.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
            item.font.setWeight(QFont::Bold);
            item.margin = 2;
            return true;
        }
        const int trade = item.row;
        // A slow wave of 2 either side of 50, plus 0 to 6 cents. Trade 1 gives 50 + 0.05 + 0.01 =
        // 50.06. Bid and ask are derived from the same p, so they stay one cent to either side.
        const double p = 50 + std::sin(trade / 40.0) * 2 + (trade % 7) * 0.01;
        // 31 leaves 1 when divided by 5, so this is trade % 5 < 3: three trades in five are
        // coloured as rises.
        const bool up = (trade * 31) % 5 < 3;
        switch (item.col) {
        case 0:
            // 23400 seconds are six and a half hours, so times start at 09:30:00 and wrap before
            // 16:00:00. Trade 100,000 has the remainder 6400 and reads 11:16:40.000. The
            // milliseconds are padded to three digits.
            item.text = QTime(9, 30).addSecs(trade % 23400).toString(QStringLiteral("HH:mm:ss"))
                        + QStringLiteral(".%1").arg(trade % 1000, 3, 10, QLatin1Char('0'));
            break;
        case 1: item.text = QString::number(p, 'f', 2); item.fgColour = up ? kUp : kDown; break;
        case 2: item.text = QString::number(100 * (1 + trade % 12)); break;
        case 3: item.text = QString::number(p - 0.01, 'f', 2); break;
        case 4: item.text = QString::number(p + 0.01, 'f', 2); break;
        default: item.text = QStringLiteral("NSDQ"); break;
        }
        item.format = (item.col == 5 ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE;
        return true;
    });
    grid.show();
    // The scroll bar's maximum depends on the laid-out viewport, so events are run before it is
    // read. Scrolling there puts the last trades in the picture.
    QApplication::processEvents();
    grid.SetScrollPos(SB_VERT, grid.verticalScrollBar()->maximum());
    save(grid, dir + QStringLiteral("/grid-virtual.png"));
}

// One grid of 300 rows and 12 columns 120 pixels wide.
void printGrid(CGridCtrl& grid)
{
    // 300 rows and the header. The columns add up to 40 + 12 * 120 = 1480 pixels, the width that
    // the print scalings have to deal with.
    grid.SetRowCount(301);
    grid.SetColumnCount(13);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(0, 40);
    for (int c = 1; c <= 12; ++c) {
        grid.SetColumnWidth(c, 120);
        grid.SetItemText(0, c, QStringLiteral("Column %1").arg(c));
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int r = 1; r <= 300; ++r) {
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemFormat(r, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetItemText(r, 1, QString::fromLatin1(kSymbols[r % kSymbolCount]));
        for (int c = 2; c <= 12; ++c) {
            grid.SetItemText(r, c, price(r * 0.37 + c * 1.1));
            grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
        // Some coloured cells let the printed files show text colour as well.
        if (r % 5 == 0)
            grid.SetItemFgColour(r, 3, kDown);
    }
}

void printScales(const QString& dir)
{
    CGridCtrl grid;
    printGrid(grid);
    grid.SetPrintTitle(QStringLiteral("Watch List"));
    // The index is the scaling value itself: it is handed to the scripted answer and compared with
    // m_nScaling, so the order of the files has to follow the dialog's choices.
    const char* const files[] = {"grid-print-fit.pdf", "grid-print-100.pdf", "grid-print-75.pdf", "grid-print-50.pdf"};
    for (int scale = 0; scale < 4; ++scale) {
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(files[scale]);
        DialogScript script;
        // The answer is prepared before DoModal(), since nobody is there to answer a dialog
        // offscreen. The path is given only here, not to the printer directly.
        script.answerPrint(path, scale);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CGridPrintDialog dialog;
        // Besides being accepted, the dialog must report the scaling that was asked for; otherwise
        // a file would be printed under the wrong name. The other scales are still tried.
        if (dialog.DoModal(printer) != IDOK || dialog.m_nScaling != scale) {
            g_ok = false;
            continue;
        }
        // One grid serves all four passes, so each must apply its own scaling before printing.
        dialog.ApplyScaling(grid);
        if (!grid.Print(&printer))
            g_ok = false;
    }
}

// Two grids printed into one document, numbered across both.
class PagedGrid : public CGridCtrl {
public:
    int totalPages = 0;
    // Number of the page within the whole document, unlike info.currentPage, which counts within
    // this grid. PrintFooter() reads it.
    int pageCounter = 0;

    // Runs the preparation and the clean-up of a print job without starting a page, and takes the
    // toPage worked out in between as the page count. The painter must already be active on the
    // target printer. The count holds only until the rows change.
    int CountPages(QPainter& painter)
    {
        PrintInfo info;
        OnBeginPrinting(painter, info);
        OnEndPrinting(painter, info);
        return info.toPage;
    }

    // Prints this grid's pages into a document that may already hold others. The return value is
    // the pagesBefore of the next grid, and pagesStarted is read and written back. With 2 pages
    // before and a total of 5, the first footer reads "Page 3 of 5".
    int PrintGrid(int pagesBefore, int total, QPainter& painter, QPagedPaintDevice* device, int& pagesStarted)
    {
        totalPages = total;
        pageCounter = pagesBefore;
        PrintInfo info;
        info.device = device;
        // QPainter::begin() already opens a printer's first page, while later ones need a page
        // break, so the second grid must know that pages were started before it.
        info.pagesStarted = pagesStarted;
        OnBeginPrinting(painter, info);
        for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
            StartPage(info);
            info.currentPage = page;
            // Raised before OnPrint(), so that the footer shows the number of the page being
            // drawn.
            ++pageCounter;
            OnPrint(painter, info);
            // A result of zero or less ends the loop, but OnEndPrinting() and the write-back of
            // pagesStarted still run.
            info.continuePrinting = EndPage(info) > 0;
        }
        OnEndPrinting(painter, info);
        pagesStarted = info.pagesStarted;
        return pageCounter;
    }

protected:
    // Font and pen are set here because the painter is shared with the cell drawing. Both texts
    // use the whole rectangle and are kept apart only by their alignment.
    void PrintHeader(QPainter& painter, PrintInfo&, const QRect& rect) override
    {
        painter.setFont(PageFont(painter, true));
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, GetPrintTitle());
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Halv Option Chains"));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    void PrintFooter(QPainter& painter, PrintInfo&, const QRect& rect) override
    {
        painter.setPen(Qt::black);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setFont(PageFont(painter, true));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("Page %1 of %2").arg(pageCounter).arg(totalPages));
        // Fixed text instead of the clock, so the footer is the same on every run.
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("Mon Dec 14 2026 16:00:00"));
    }
};

// May be called again on the same grid with another row count, as printPages() does after
// measuring; header and rows are then written anew.
void fillChain(PagedGrid& grid, int rows, bool calls)
{
    static const char* const names[] = {"Symbol", "Strike", "Last", "Change", "Bid", "Ask", "Volume", "Open Int"};
    grid.SetRowCount(rows + 1);
    grid.SetColumnCount(8);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 8; ++c) {
        grid.SetItemText(0, c, QString::fromLatin1(names[c]));
        grid.SetItemFormat(0, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        grid.SetColumnWidth(c, c == 0 ? 130 : 80);
    }
    for (int r = 1; r <= rows; ++r) {
        const double strike = 100 + r * 2.5;
        grid.SetItemText(r, 0, QStringLiteral("MSFT %1%2").arg(strike, 0, 'f', 1).arg(calls ? 'C' : 'P'));
        // Lowest at the strike of 150 and rising to both sides, never below 1.20, so the bid stays
        // positive. Row 1 has strike 102.5 and gives 47.5 / 3 + 1.2 = 17.03.
        const double last = std::abs(150 - strike) / 3 + 1.2;
        const QString values[] = {price(strike), price(last), price((r % 7 - 3) * 0.15), price(last - 0.05),
                                  price(last + 0.05), QString::number(r * 37 % 900), QString::number(r * 113 % 5000)};
        for (int c = 1; c < 8; ++c) {
            grid.SetItemText(r, c, values[c - 1]);
            grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

void printPages(const QString& dir)
{
    // Both grids draw with one painter on one printer, which is what puts them into a single PDF.
    PagedGrid calls, puts;
    calls.SetPrintTitle(QStringLiteral("MSFT Jan 2027 - CALLS"));
    puts.SetPrintTitle(QStringLiteral("MSFT Jan 2027  - PUTS"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + QStringLiteral("/grid-print-pages.pdf"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        g_ok = false;
        return;
    }
    // Rows for two calls pages and three puts pages at this page size.
    fillChain(calls, 1000, true);
    // The 1000 rows were only a probe. If they took 20 pages, perPage is 50, calls get 75 rows and
    // puts 125, so each ends halfway down its last page. That half page absorbs the rounding of
    // the division, and qMax keeps a count of 0 from dividing by zero.
    const int perPage = 1000 / qMax(1, calls.CountPages(painter));
    fillChain(calls, perPage * 2 - perPage / 2, true);
    fillChain(puts, perPage * 3 - perPage / 2, false);
    // Counted again with the final rows, because the footer of the very first page already needs
    // the total of both grids.
    const int callPages = calls.CountPages(painter);
    const int putPages = puts.CountPages(painter);
    int started = 0;
    const int printed = calls.PrintGrid(0, callPages + putPages, painter, &printer, started);
    puts.PrintGrid(printed, callPages + putPages, painter, &printer, started);
    painter.end();
    // The counts check the row arithmetic above, and started checks that no page was dropped when
    // a grid stopped early.
    if (callPages != 2 || putPages != 3 || started != 5) {
        std::fprintf(stderr, "grid_gallery: printed %d + %d pages, not 2 + 3\n", callPages, putPages);
        g_ok = false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QString folder;
    // Arguments are handled in order, and the first option or mistake ends the program. This
    // happens before QApplication exists, so Qt's own options, such as -platform, are refused as
    // unknown.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("grid_gallery %s\n", HALV_GALLERY_VERSION);
            return 0;
        }
        if (arg.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "grid_gallery: unknown option %s\n", argv[i]);
            return 2;
        }
        // An empty argument leaves folder empty, so it counts as no folder and ends in the usage
        // text below.
        if (!folder.isEmpty()) {
            std::fprintf(stderr, "grid_gallery: one folder only\n");
            return 2;
        }
        folder = arg;
    }
    if (folder.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Qt picks its platform when QApplication is constructed, so this must come first. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any grid is built, so that the pictures do not depend on the desktop's default
    // font.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // mkpath() creates missing parents too and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "grid_gallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QString dir = QDir(folder).absolutePath();
    // Each function builds its own grids, so they share nothing but g_ok. All of them run even
    // after a failure, and the status is decided at the end.
    frozen(dir);
    cells(dir);
    hidden(dir);
    span(dir);
    edit(dir);
    virtualGrid(dir);
    printScales(dir);
    printPages(dir);
    return g_ok ? 0 : 1;
}
