/*
 * Prints a portfolio's report with a summary table and a detail table. Print measures the paper
 * and fixes the columns of both tables once. CReportPlan then gives each line a page and a
 * position, and Print draws the lines in that order, starting a new page when the page number
 * changes. Layout does the placing across the page, with all distances scaled to the printer's
 * resolution.
 */
#include "controls/portfolio/window/ledgerareport.h"

#include "controls/portfolio/engine/listcolumns.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/reportplan.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace halv::portfolio {

namespace {

// Both rectangles lie at height 0 and are moved down for each line drawn, so headers and values
// share their horizontal places.
struct Cell {
    QRect header; // the header's cell
    QRect area;   // the values' area under it
    QString name;
};

QFont ReportFont(double points, bool bold, bool underline)
{
    QFont font(CLedgeraReport::Face());
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

Qt::Alignment ToQt(ColumnAlign align)
{
    switch (align) {
    case ColumnAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Right: break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// Keeps a reference to the painter and measures text on its device, so the painter must have begun
// before Cells is called.
class Layout {
public:
    Layout(QPainter& painter, int left, int minWidth, int lineHeight, double unit)
        : m_painter(painter), m_left(left), m_minWidth(minWidth), m_line(lineHeight), m_unit(unit)
    {
    }

    // The header cells of one part, left to right.
    std::vector<Cell> Cells(const QStringList& names, bool detail, const QFont& headerFont) const
    {
        const QFontMetrics fm(headerFont, m_painter.device());
        std::vector<Cell> cells;
        int right = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const bool total = name == kTotalColumn;
            const int text = fm.horizontalAdvance(name);
            int x, width;
            if (i == 0) {
                x = m_left + (total ? U(20) : 0);
                width = std::max(m_minWidth, text);
            } else {
                // On a 600-dot printer a summary column starts 50 dots after the one before it and
                // a detail column 180 (50 + 130); a total column gets 20 more. At 300 dots these
                // distances halve.
                x = right + U(total ? 70 : 50) + (detail ? U(130) : 0);
                width = text + (total ? U(30) : 0);
            }
            // The area for values may reach past the header, in the detail table by up to 150
            // units. As the next column starts at least 180 units on, some 30 remain free between
            // them.
            const int areaWidth = text + (detail ? U(150) : 0) + (total && i > 0 ? U(30) : 0);
            cells.push_back({QRect(x, 0, width, m_line), QRect(x, 0, std::max(width, areaWidth), m_line), name});
            right = x + width;
        }
        return cells;
    }

    void Headers(const std::vector<Cell>& cells, int y)
    {
        for (const Cell& c : cells)
            m_painter.drawText(c.header.translated(0, y), Qt::AlignHCenter | Qt::AlignVCenter, c.name);
    }

    // A value that fits under its header is aligned there, except in the total and price columns.
    // Other values are centred in the wider area and pushed right if they would touch the value
    // before. The widths come from the painter's current font, so the caller sets the font first.
    void Values(const std::vector<Cell>& cells, const QStringList& values, int y)
    {
        const QFontMetrics fm = m_painter.fontMetrics();
        int previousRight = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            // value() gives an empty string past the end, so a row shorter than the columns leaves
            // blanks.
            const QString text = values.value(qsizetype(i));
            const int width = fm.horizontalAdvance(text);
            const bool ownAlign = c.name != kTotalColumn && c.name != kPriceColumn;
            QRect place;
            if (ownAlign && width <= c.header.width()) {
                place = c.header.translated(0, y);
                m_painter.drawText(place, ToQt(PaperAlign(c.name)), text);
                previousRight = place.left() + c.header.width();
                continue;
            }
            place = c.area.translated(0, y);
            int left = place.center().x() - width / 2;
            // Take an area from 1000 to 1299 and a previous value ending at 960. A text 400 wide
            // would start at 949 and is moved to 970, leaving room for 329. It overruns by less
            // than 100 and is drawn whole; one 500 wide is shortened to 329. The last column is
            // not shortened.
            left = std::max(left, previousRight + U(10));
            QRect box(left, place.top(), width, place.height());
            QString shown = text;
            const int room = place.right() - left;
            if (i + 1 < cells.size() && width > room + U(100))
                shown = fm.elidedText(text, Qt::ElideRight, std::max(room, 0));
            box.setWidth(fm.horizontalAdvance(shown));
            m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
            previousRight = box.right();
        }
    }

    // Turns units of 1/600 inch into printer dots and drops the fraction: 50 units at 200 dots per
    // inch give 16.
    int U(int units) const { return int(units * m_unit); }

private:
    QPainter& m_painter;
    int m_left, m_minWidth, m_line;
    double m_unit;
};

} // namespace

QString CLedgeraReport::Face()
{
    // Families of several foundries are listed with the foundry added;
    // hasFamily knows them by their plain names.
    if (QFontDatabase::hasFamily(kReportFace))
        return kReportFace;
    for (const QString& face : kReportFallbackFaces)
        if (QFontDatabase::hasFamily(face))
            return face;
    // With none of the faces installed the last name is returned anyway, and Qt substitutes a font
    // for it. The list must therefore not be empty.
    return kReportFallbackFaces.constLast();
}

int CLedgeraReport::PageLimit(bool landscape)
{
    return landscape ? kLandscapeLines : kPortraitLines;
}

bool CLedgeraReport::Print(QPrinter& printer) const
{
    printer.setDocName(kReportDocument);
    const int res = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The sides are compared in whole inches. Paper of 5100 by 6600 dots at 600 per inch gives 11
    // < 8, so portrait; sides that come to the same whole inch count as portrait too.
    const bool landscape = paper.height() / res < paper.width() / res;
    // Half an inch in printer dots.
    const int margin = res / 2;
    const int minWidth = (paper.width() - page.left()) / 20;
    // The report's spacing is in units of a 600-dot printer.
    const double unit = res / 600.0;

    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcPortfolio) << "the report could not start printing";
        return false;
    }
    const QFont headerFont = ReportFont(10, true, true);
    const QFont dataFont = ReportFont(8, false, false);
    const QFont totalsFont = ReportFont(10, true, false);
    const int lineHeight = QFontMetrics(ReportFont(10, false, false), &printer).lineSpacing();
    // Device coordinates are measured from the printable area's corner.
    const int left = std::max(0, margin - page.left());
    // With a margin of 300 dots and a printable area starting at 100, text begins at 200 in device
    // coordinates, which is half an inch from the paper's edge. If the printable area starts
    // beyond the margin, the result is 0.
    const int top = std::max(0, margin - page.top());
    Layout layout(painter, left, minWidth, lineHeight, unit);
    const auto summaryCells = layout.Cells(m_summaryColumns, false, headerFont);
    const auto detailCells = layout.Cells(m_detailColumns, true, headerFont);

    auto pageHeader = [&] {
        painter.setFont(headerFont);
        painter.drawText(QRect(left, top, paper.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         kReportHeader.arg(m_name));
    };
    const auto lines = CReportPlan::Plan(int(m_summaryRows.size()), m_totals, int(m_detailRows.size()), m_opening,
                                         PageLimit(landscape));
    int currentPage = 0;
    // begin() has already opened the first page, so its header is drawn here and newPage() is
    // called only for later ones.
    pageHeader();
    for (const ReportLine& line : lines) {
        // Any change of page number starts exactly one new page, so this relies on the plan
        // listing its lines page by page.
        if (line.page != currentPage) {
            if (!printer.newPage()) {
                qCWarning(lcPortfolio) << "the report could not start a page";
                return false;
            }
            currentPage = line.page;
            pageHeader();
        }
        const int y = top + line.position * lineHeight;
        switch (line.kind) {
        case ReportLine::SummaryHeading:
        case ReportLine::DetailHeading:
            painter.setFont(headerFont);
            painter.drawText(QRect(left, y, paper.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             line.kind == ReportLine::SummaryHeading ? kSummaryHeading : kDetailHeading);
            break;
        case ReportLine::SummaryHeader:
            painter.setFont(headerFont);
            layout.Headers(summaryCells, y);
            break;
        case ReportLine::DetailHeader:
            painter.setFont(headerFont);
            layout.Headers(detailCells, y);
            break;
        case ReportLine::SummaryRow:
            painter.setFont(dataFont);
            layout.Values(summaryCells, m_summaryRows[line.index], y);
            break;
        case ReportLine::Totals:
            painter.setFont(totalsFont);
            layout.Values(summaryCells, m_totalsRow, y);
            break;
        case ReportLine::Opening: {
            painter.setFont(dataFont);
            QStringList row;
            for (const QString& name : m_detailColumns)
                row.append(name == kTransactionColumn ? kOpeningText : QString());
            // The opening text goes under the transaction column, or into the first column when
            // that one is not shown, and the balance into the last. Three columns with the
            // transaction in the middle give blank, text, balance. With a single column the
            // balance replaces the text.
            if (!m_detailColumns.contains(kTransactionColumn) && !row.isEmpty())
                row[0] = kOpeningText;
            if (!row.isEmpty())
                row.back() = m_openingBalance;
            layout.Values(detailCells, row, y);
            break;
        }
        case ReportLine::DetailRow:
            painter.setFont(dataFont);
            layout.Values(detailCells, m_detailRows[line.index], y);
            break;
        }
    }
    // end() comes first because it finishes the print job; only then is the printer's state read,
    // so an error raised while printing also gives false.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace halv::portfolio
