/*
 * Builds the printed report by filling HTML templates whose gaps are names between exclamation
 * marks. Build lays out the level-1 tables and fills them from one map of column texts, then
 * appends the two book tables and the trades, which fill a row template once per record through
 * Substitute. The book rows take their order from BookList and their colour from RowColorIndexes,
 * where index i belongs to entry i. The records are only read and must stay alive during the call.
 */
#include "controls/depth/engine/depthreporthtml.h"

#include "controls/depth/engine/depthtimes.h"
#include "controls/depth/engine/level1table.h"
#include "datalayer/formatshortdate.h"
#include "datalayer/l2symbolrec.h"

namespace halv::depth {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTableStyle =
    QStringLiteral("style=\"FONT-SIZE: 8pt; FONT-FAMILY: Times New Roman\" cellSpacing=0 cellPadding=0 "
                   "width=\"100%\" border=1");
// The attribute for the page and the style for our renderer, which reads only the style.
const QString kNoWrap = QStringLiteral("nowrap style=\"white-space: nowrap\"");
// The break comes before the div, so whatever follows it starts on the new page. Build writes it
// between the sections.
const QString kPageBreak = QStringLiteral(
    "<STYLE>.pagebreak {page-break-before: always}</STYLE><div class=\"pagebreak\">&nbsp;</div>\r\n");

// The label is printed as it stands, so it must already be valid HTML. The field becomes the
// placeholder and must match a column header of CLevel1Table or a name in UnmatchedPlaceholders,
// or the mark stays on the page.
struct Cell {
    const char* label;
    const char* field;
};

// Rows of the quote table; a null label ends a row.
const std::vector<std::vector<Cell>> kQuoteRows = {
    {{"Delay", "Delay"}, {"T Time", "T Time"}, {"Last", "Last"}, {"Tick Vol", "Tick Vol"}, {"Volume", "Volume"},
     {"Change", "Change"}},
    {{"Tick Trend", "Tick Trend"}, {"Open", "Open"}, {"Close", "Close"}, {"High", "High"}, {"Low", "Low"},
     {"% Chg", "% Chg"}},
    {{"Spread", "Spread"}, {"Ask", "Ask"}, {"A Size", "A Size"}, {"Bid", "Bid"}, {"B Size", "B Size"},
     {"Bid Tick", "Bid Tick"}},
    {{"NAV", "NAV"}, {"Exchange", "Exchange"}, {"Mkt Center", "Mkt Center"}, {"Restricted", "Restricted"},
     {"Trade Date", "Trade Date"}, {"Regional Vol", "Regional Vol"}},
    {{"Exp Date", "Exp Date"}, {"ET Last", "ET Last"}, {"ET Change", "ET Change"}, {"ET Diff", "ET Diff"},
     {"Average Mat", "Average Mat"}, {"Tot Assets", "Tot Assets"}},
    {{"Strike", "Strike"}, {"Range", "Range"}, {"Settle", "Settle"}, {"Open Int", "Open Int"},
     {"7day Yield", "7day Yield"}},
};

const std::vector<std::vector<Cell>> kFundamentalRows = {
    {{"12-Month EPS", "12M EPS"}, {"Est. EPS", "Est EPS"}, {"EPS", "EPS"}, {"52-Week High", "52wk High"},
     {"52-Week Low", "52wk Low"}},
    {{"Option Symbols", "Option Symbols"}, {"Dividend Amt", "Div Amt"}, {"Dividend Rate", "Div Rate"},
     {"Dividend Yield", "Div Yield"}, {"Ex Div", "Ex Div"}},
    {{"Leap Symbols", "Leap Symbols"}, {"Balance Sheet Date", "Balance Sheet Date"}, {"Assets", "Assets"},
     {"Liabilities", "Liabilities"}, {"LT Debt", "LT Debt"}},
    {{"Split1 Ratio", "Split1 Ratio"}, {"Split1 Date", "Split1 Date"}, {"Split2 Ratio", "Split2 Ratio"},
     {"Split2 Date", "Split2 Date"}},
    {{"PE", "PE"}, {"Percentage Held", "% Held"}, {"Average Volume", "Avg Vol"}, {"Shares Outstanding", "Shares Out"},
     {"Fiscal Year End", "Fisc Yr End"}},
    {{"Div Pay Date", "Div Pay Date"}, {"5-Year Growth %", "5yr Growth %"}, {"Beta", "Beta"},
     {"Calendar High", "Cal High"}, {"Calendar Low", "Cal Low"}},
};

QString Level1Table(const char* name, const std::vector<std::vector<Cell>>& rows, bool wrapSymbolLists)
{
    QString t = QStringLiteral("<TABLE name=\"%1\" align=left %2>\r\n").arg(QLatin1String(name), kTableStyle);
    for (const auto& row : rows) {
        t += QStringLiteral("<TR>\r\n");
        for (const Cell& c : row) {
            const QString field = QString::fromLatin1(c.field);
            // Only the fundamentals table passes true, so its Option Symbols and Leap Symbols
            // cells go without nowrap and can break over lines.
            const bool wrap = wrapSymbolLists && field.endsWith(QLatin1String("Symbols"));
            // The four texts go in by one arg call, which does not search inserted text for
            // further markers, so a label with a percent sign, such as % Chg, comes through
            // unchanged.
            t += QStringLiteral("<TD%1><B>%2</B><BR>!%3!%4</TD>\r\n")
                     .arg(wrap ? QString() : u' ' + kNoWrap, QLatin1String(c.label), field,
                          field == QLatin1String("NAV") ? QStringLiteral(" ") : QString());
        }
        t += QStringLiteral("</TR>\r\n");
    }
    return t + QStringLiteral("</TABLE>\r\n");
}

QString Escape(const QString& text) { return text.toHtmlEscaped(); }
QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Price(double v) { return QString::asprintf("%0.04lf", v); }

QString DateText(int day)
{
    std::string text;
    FormatShortDate(day, text);
    return QString::fromStdString(text);
}

// Gives one side's table, or an empty string when there is no book or no maker quotes this side.
// Build still writes the surrounding cell, so the other side keeps its place.
QString BookTable(const DepthReportData& data, const CL2Settings& settings, bool colorPrinting, bool bid)
{
    const CL2SymbolRec* book = data.book;
    const int list = DepthReportHtml::BookList(settings, bid);
    if (!book)
        return {};
    // The quoting makers: those of the other side only sort last.
    std::vector<const CL2MMIDRec*> entries;
    // A missing entry is skipped, so entries holds no null. The pointers belong to the book and
    // are used only within this call.
    for (int i = 0; i < book->CountQuoted(bid); ++i)
        if (const CL2MMIDRec* e = book->GetEntry(list, i))
            entries.push_back(e);
    if (entries.empty())
        return {};
    const std::vector<int> colors =
        DepthReportHtml::RowColorIndexes(entries, bid, settings.GrayOut, data.marketOpen);

    const QString side = bid ? QStringLiteral("Bid") : QStringLiteral("Ask");
    QString t = QStringLiteral("<TABLE name=\"Level 2 %1 Table\" align=%2 %3>\r\n")
                    .arg(side, bid ? QStringLiteral("left") : QStringLiteral("right"), kTableStyle);
    t += QStringLiteral("<THEAD name=\"Title Row\"><TR>");
    for (const QString& h : {QStringLiteral("MMID"), side + QStringLiteral("<BR>Price"),
                             side + QStringLiteral("<BR>Size"), QStringLiteral("Change"), QStringLiteral("Cond"),
                             QStringLiteral("Age"), QStringLiteral("Time"), QStringLiteral("Date")})
        t += QStringLiteral("<TD %1><B>%2</B></TD>").arg(kNoWrap, h);
    t += QStringLiteral("</TR></THEAD>\r\n");

    // The side is set here once, so the bid template asks for !Bid Price! and !Bid Size!; the map
    // in the loop must use the same names.
    QString rowTemplate = QStringLiteral("<TR name=\"Data Row\">");
    for (const QString& f : {QStringLiteral("!MMID!"), QStringLiteral("!%1 Price!").arg(side),
                             QStringLiteral("!%1 Size!").arg(side), QStringLiteral("!Change!"),
                             QStringLiteral("!Cond!&nbsp;"), QStringLiteral("!Age!"), QStringLiteral("!Time!"),
                             QStringLiteral("!Date!")})
        rowTemplate += QStringLiteral("<TD %1><FONT color=\"#!Row Color!\">%2</FONT></TD>").arg(kNoWrap, f);
    rowTemplate += QStringLiteral("</TR>\r\n");

    for (size_t i = 0; i < entries.size(); ++i) {
        const CL2MMIDRec& e = *entries[i];
        const int64_t time = bid ? e.bidTime : e.askTime;
        // The configured background colour becomes the text colour of the row. Without colour
        // printing, 0 gives black.
        const ColorRef color = colorPrinting ? settings.m_background[size_t(colors[i])] : 0;
        const QHash<QString, QString> values = {
            {QStringLiteral("MMID"), Escape(Latin(e.mmid))},
            {side + QStringLiteral(" Price"), Price(bid ? e.bid : e.ask)},
            {side + QStringLiteral(" Size"), QString::number(bid ? e.bidSize : e.askSize)},
            {QStringLiteral("Change"), Price(bid ? e.bidChange : e.askChange)},
            {QStringLiteral("Cond"), Escape(Latin(e.condition))},
            {QStringLiteral("Age"), Escape(FormatElapsedTime(data.serverTime, time))},
            {QStringLiteral("Time"), Escape(FormatQuoteTime(time))},
            {QStringLiteral("Date"), Escape(DateText(e.date))},
            {QStringLiteral("Row Color"), DepthReportHtml::HtmlColor(color)},
        };
        t += DepthReportHtml::Substitute(rowTemplate, values);
    }
    return t + QStringLiteral("</TABLE>\r\n");
}

// Expects the trades newest first, as each row's change is taken against the entry after it.
QString TradesTable(const std::vector<sTimeAndSalesRec>& trades)
{
    QString t = QStringLiteral("<TABLE name=\"Time and Sales Table\" align=left %1>\r\n<TR>").arg(kTableStyle);
    for (const char* h : {"Time", "Price", "Size", "Change", "Bid<BR>Price", "Ask<BR>Price"})
        t += QStringLiteral("<TD><B>%1</B></TD>").arg(QLatin1String(h));
    t += QStringLiteral("</TR>\r\n");
    QString rowTemplate = QStringLiteral(
        "<TR><TD %NW%>!Time!</TD><TD %NW%>!Price!</TD><TD %NW%>!Size!</TD><TD %NW%>!Change!&nbsp;</TD>"
        "<TD %NW%>!Bid Price!</TD><TD %NW%>!Ask Price!</TD></TR>\r\n");
    rowTemplate.replace(QStringLiteral("%NW%"), kNoWrap);
    // "&nbsp;" with its semicolon: our renderer prints a bare "&nbsp" as text.
    for (size_t i = 0; i < trades.size(); ++i) {
        const sTimeAndSalesRec& tr = trades[i];
        // The next entry is the trade before this one in time: 10.25 after 10.20 prints +0.0500.
        // An unchanged price prints blank, and so does the oldest row, which has nothing to
        // compare with.
        const bool moved = i + 1 < trades.size() && trades[i + 1].price != tr.price;
        // Marks a quote equal to the trade price: with a trade at 10.25, a bid of 10.25 prints as
        // 10.2500 followed by two less-than signs. The comparison is exact, and the signs need
        // escaping because Substitute inserts values raw.
        auto quoteSide = [&](double v) { return Escape(Price(v) + (v == tr.price ? QStringLiteral("<<") : QString())); };
        const QHash<QString, QString> values = {
            {QStringLiteral("Time"), Escape(QString::fromLatin1(tr.Time().data(), qsizetype(tr.Time().size())))},
            {QStringLiteral("Price"), Price(tr.price)},
            {QStringLiteral("Size"), QString::number(tr.size)},
            {QStringLiteral("Change"),
             moved ? QString::asprintf("%+0.04lf", tr.price - trades[i + 1].price) : QStringLiteral("&nbsp;")},
            {QStringLiteral("Bid Price"), quoteSide(tr.bid)},
            {QStringLiteral("Ask Price"), quoteSide(tr.ask)},
        };
        t += DepthReportHtml::Substitute(rowTemplate, values);
    }
    return t + QStringLiteral("</TABLE>\r\n");
}

} // namespace

// The spelling must match the field names in the row tables. Build inserts these after the real
// columns, and an insert replaces an earlier value, so a name that gains a column must leave this
// list.
const QStringList& DepthReportHtml::UnmatchedPlaceholders()
{
    static const QStringList names = {QStringLiteral("Bid Tick"),   QStringLiteral("Regional Vol"),
                                      QStringLiteral("Exp Date"),   QStringLiteral("Strike"),
                                      QStringLiteral("7day Yield"), QStringLiteral("12M EPS")};
    return names;
}

// Takes pairs of marks from left to right. A pair whose inner text is a key is replaced whole;
// otherwise only its first mark is copied and the search goes on right after it. With Last set to
// 5, a!b!Last! becomes a!b5: b is no key, and its closing mark then opens Last.
QString DepthReportHtml::Substitute(const QString& text, const QHash<QString, QString>& values)
{
    QString out;
    out.reserve(text.size() + text.size() / 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'!', i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(u'!', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        const auto found = values.constFind(text.mid(open + 1, close - open - 1));
        if (found != values.constEnd()) {
            out += *found;
            i = close + 1;
        } else {
            // Not a name: the closing mark may open the next one.
            out += u'!';
            i = open + 1;
        }
    }
    return out;
}

// A platform colour holds red in its low byte while HTML writes red first: 0xC08040 gives 4080c0.
// Bits above the low 24 are ignored.
QString DepthReportHtml::HtmlColor(ColorRef color)
{
    // The report uses the colour for text, and white text would vanish on a white page.
    if ((color & 0xFFFFFF) == 0xFFFFFF)
        color = 0;
    return QString::asprintf("%02x%02x%02x", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                             unsigned((color >> 16) & 0xFF));
}

// The result runs from 1 to 8: by size 1 or 2, by time 3 or 4, plus 4 for the bid side. Sorting by
// time with TierSortOrder unset gives 4 for asks and 8 for bids. BookTable passes the number
// straight to the book's GetEntry, so it must follow the numbering used there.
int DepthReportHtml::BookList(const CL2Settings& s, bool bidSide)
{
    const int bySize = s.TierSortOrder ? 1 : 2;
    const int byTime = s.TierSortOrder ? 3 : 4;
    return (s.TierSortType ? byTime : bySize) + (bidSide ? 4 : 0);
}

// Walks the rows in display order and returns one index per entry. Each row is compared only with
// the current level, so equal prices share a tier when they are adjacent: 10.00, 10.00, 9.99 give
// tiers 0, 0, 1.
std::vector<int> DepthReportHtml::RowColorIndexes(const std::vector<const CL2MMIDRec*>& entries, bool bidSide,
                                                  bool grayOut, bool marketOpen)
{
    std::vector<int> out;
    out.reserve(entries.size());
    int tier = -1;
    double level = 0;
    for (const CL2MMIDRec* e : entries) {
        const double price = bidSide ? e->bid : e->ask;
        // The -1 makes the first row open tier 0 whatever its price. Counting stops at 20, which
        // stands for every level past the last tier.
        if (tier < 0 || (price != level && tier < 20)) {
            ++tier;
            level = price;
        }
        // Checked after the tier is counted, so a closed row at a new price still uses up a tier.
        // With grayOut set, a closed market turns every row to the Close colour.
        if (price <= 0 || e->condition[0] == 'L' || (grayOut && !marketOpen))
            out.push_back(kColorClose);
        else
            out.push_back(tier < 20 ? kColorTier1 + tier : kColorOpen);
    }
    return out;
}

QString DepthReportHtml::Build(const DepthReportData& data, const CL2Settings& settings, bool colorPrinting)
{
    // Our renderer needs none of a print template's head: no script, no namespace.
    QString doc = QStringLiteral("<HTML>\r\n<BODY>\r\n");
    QString level1 = QStringLiteral(
                         "<DIV style=\"FONT-SIZE: 24pt; FONT-FAMILY: Times New Roman\"><B>%1</B> - !Name!</DIV>\r\n")
                         .arg(Escape(data.symbol));
    level1 += QStringLiteral("<TABLE width=\"100%\">\r\n<TR>\r\n<TD>\r\n");
    level1 += Level1Table("Level 1 Quote Data Table", kQuoteRows, false);
    level1 += QStringLiteral("</TD>\r\n</TR>\r\n<TR><TD>\r\n");
    level1 += Level1Table("Level 1 Fundamental Data Table A", kFundamentalRows, true);
    level1 += QStringLiteral("</TD>\r\n</TR>\r\n</TABLE>\r\n");
    // Format takes both records by reference, so one without the other cannot fill the tables.
    if (data.quote && data.fundamentals) {
        QHash<QString, QString> values;
        const auto& columns = CLevel1Table::Columns();
        for (int c = 0; c < CLevel1Table::kColumns; ++c) {
            const Level1Column& col = columns[size_t(c)];
            if (!*col.header)
                continue;
            // These kinds print empty, but their key must still be in the map, or Substitute would
            // leave the mark as text.
            const bool blank =
                col.kind == Level1Kind::Tick || col.kind == Level1Kind::Message || col.kind == Level1Kind::Blank;
            values.insert(QString::fromLatin1(col.header),
                          blank ? QString() : Escape(CLevel1Table::Format(c, *data.quote, *data.fundamentals).text));
        }
        // Fields the strip has no column for print empty rather than as their names.
        for (const QString& name : UnmatchedPlaceholders())
            values.insert(name, QString());
        // Done before the book and the trades are appended, so marks inside their feed texts are
        // not searched here.
        level1 = Substitute(level1, values);
    }
    doc += level1;
    doc += kPageBreak;
    doc += QStringLiteral("<TABLE width=\"100%\"><TR><TD align=left valign=top>");
    doc += BookTable(data, settings, colorPrinting, true);
    doc += QStringLiteral("</TD><TD align=right valign=top>");
    doc += BookTable(data, settings, colorPrinting, false);
    doc += QStringLiteral("</TD></TR></TABLE>");
    doc += kPageBreak;
    if (data.trades && !data.trades->empty())
        doc += TradesTable(*data.trades);
    doc += QStringLiteral("</BODY>\r\n</HTML>\r\n");
    return doc;
}

} // namespace halv::depth
