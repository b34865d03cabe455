/*
 * Writes the book and the trades as delimited text, one device write per line. Write runs the bid
 * side, the ask side and the trades in that order, and each row is a list of byte fields that Line
 * joins and ends. The first line the device refuses stops the whole export; the lines before it
 * stay written.
 */
#include "controls/depth/engine/depthdelimitedexport.h"

#include "common/delimitedtextfile.h"
#include "controls/depth/engine/depthtimes.h"
#include "datalayer/formatshortdate.h"
#include "datalayer/l2symbolrec.h"

#include <QIODevice>

namespace halv::depth {

namespace {

QByteArray Price(double v) { return QByteArray(QString::asprintf("%0.04lf", v).toLatin1()); }

// A short write counts as a failure, as does the -1 of an error.
bool Put(QIODevice& out, const QByteArray& line) { return out.write(line) == line.size(); }

} // namespace

QByteArray DepthDelimitedExport::Field(std::string_view text) const
{
    // In comma mode the text comes back quoted; mid and chopped take one byte off each end and
    // leave the doubled inner quotes.
    const QByteArray field =
        DelimitedTextFile::QuotedWithComma(QByteArray(text.data(), qsizetype(text.size())), Separator());
    // Without the quotes the line puts around it.
    return m_delimiter == Comma ? field.mid(1).chopped(1) : field;
}

QByteArray DepthDelimitedExport::Line(const std::vector<QByteArray>& fields) const
{
    const DelimitedTextFile format(Separator(), DelimitedTextFile::QuotedWithComma);
    return format.Line(QList<QByteArray>(fields.begin(), fields.end())) + "\r\n";
}

bool DepthDelimitedExport::WriteBookSide(QIODevice& out, const CL2SymbolRec& book, bool bid) const
{
    if (m_names) {
        const std::vector<QByteArray> names =
            bid ? std::vector<QByteArray>{"MMID", "Bid", "B Size", "Bid Change", "Cond", "Reason", "Time", "Date",
                                          "Description"}
                : std::vector<QByteArray>{"MMID", "Ask", "A Size", "Ask Change", "Cond", "Reason", "Time", "Date",
                                          "Description"};
        if (!Put(out, Line(names)))
            return false;
    }
    // Fixed lists by size: the window's sort settings play no part here.
    const int list = bid ? kL2BidBySizeUp : kL2AskBySizeDown;
    // Makers that quote only the other side sort last and are left out.
    const int quoting = book.CountQuoted(bid);
    // A missing entry ends this side early without failing the export.
    for (int i = 0; i < quoting; ++i) {
        const CL2MMIDRec* e = book.GetEntry(list, i);
        if (!e)
            break;
        std::string date;
        FormatShortDate(e->date, date);
        const std::vector<QByteArray> fields = {
            QByteArray(e->mmid),
            Price(bid ? e->bid : e->ask),
            QByteArray::number(bid ? e->bidSize : e->askSize),
            Price(bid ? e->bidChange : e->askChange),
            QByteArray(e->condition),
            QByteArray(e->mark),
            FormatQuoteTime(bid ? e->bidTime : e->askTime).toLatin1(),
            QByteArray::fromStdString(date),
            QByteArray(e->name),
        };
        if (!Put(out, Line(fields)))
            return false;
    }
    return true;
}

bool DepthDelimitedExport::Write(QIODevice& out, const CL2SymbolRec* book,
                            const std::vector<sTimeAndSalesRec>* trades) const
{
    if (book && !(WriteBookSide(out, *book, true) && WriteBookSide(out, *book, false)))
        return false;
    if (!trades)
        return true;
    // An empty trade list still gets its heading line when names are asked for; a null one does
    // not.
    if (m_names && !Put(out, Line({"Time", "Price", "Size", "Bid", "Ask"})))
        return false;
    for (const sTimeAndSalesRec& t : *trades) {
        const std::vector<QByteArray> fields = {QByteArray(t.Time().data(), qsizetype(t.Time().size())),
                                                Price(t.price), QByteArray::number(t.size), Price(t.bid),
                                                Price(t.ask)};
        if (!Put(out, Line(fields)))
            return false;
    }
    return true;
}

} // namespace halv::depth
