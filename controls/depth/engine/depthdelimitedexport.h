#pragma once

// The depth window's delimited text file: the bids (by size, best first),
// the asks, then the recent trades, newest first; CR LF line ends, 8-bit
// text. Comma files quote every field and double a quote inside one; tab
// files carry plain texts, with tabs and line breaks inside a text turned
// into blanks, so every line keeps its columns.

#include "datalayer/timeandsalesrec.h"

#include <QByteArray>
#include <string_view>
#include <vector>

class QIODevice;

namespace halv {
class CL2SymbolRec;
} // namespace halv

namespace halv::depth {


class DepthDelimitedExport {
public:
    enum Delimiter { Comma = 0, Tab = 1 };

    DepthDelimitedExport(Delimiter delimiter, bool includeNames) : m_delimiter(delimiter), m_names(includeNames) {}

    // One line of fields, with its CR LF.
    QByteArray Line(const std::vector<QByteArray>& fields) const;
    // A field's text as it may stand in a line of this delimiter.
    QByteArray Field(std::string_view text) const;

    // Writes the sections the records allow: the book's when book is not
    // null, the trades' (newest first) when trades is not null. False when
    // the device refused a line.
    bool Write(QIODevice& out, const CL2SymbolRec* book, const std::vector<sTimeAndSalesRec>* trades) const;

private:
    char Separator() const { return m_delimiter == Comma ? ',' : '\t'; }
    bool WriteBookSide(QIODevice& out, const CL2SymbolRec& book, bool bid) const;

    Delimiter m_delimiter;
    bool m_names;
};

} // namespace halv::depth
