/*
 * Turns the server's comma-separated lines into three parallel lists, one row for each line kept,
 * and hands them out by row and column. Both handlers test a line for the end marker first, which
 * posts the row count to the owner, and ignore lines of four characters or fewer. Rows pile up
 * over searches until Clear is called.
 */
#include "common/symbolrequest.h"

#include <stdexcept>

namespace {

const QString kEnd = QStringLiteral("!ENDMSG!,\r\n");

// Tokens between runs of "," and LF, as the framework's tokenizer gives them.
QStringList Tokens(const QString& line)
{
    QStringList out;
    QString token;
    for (QChar c : line) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\n')) {
            // An empty token is dropped, so "A,,B" gives just "A" and "B" and the later token
            // moves up one index.
            if (!token.isEmpty())
                out << token;
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.isEmpty())
        out << token;
    return out;
}

} // namespace

CSymbolRequest::CSymbolRequest(halv::Hwnd owner) : m_owner(owner) {}

void CSymbolRequest::Clear()
{
    m_symbols.clear();
    m_marketCodes.clear();
    m_descriptions.clear();
}

QString CSymbolRequest::GetColumnText(int row, int column) const
{
    if (row < 0 || row >= m_symbols.size())
        throw std::invalid_argument("symbol request row out of range");
    switch (column) {
    case 0:
        return m_symbols[row];
    case 1:
        return m_marketCodes[row];
    case 2:
        return m_descriptions[row];
    default:
        return QStringLiteral("Invalid Column");
    }
}

bool CSymbolRequest::IsEnd(const QString& line)
{
    if (line != kEnd)
        return false;
    halv::postMessage(m_owner, WM_SYMBOL_REQUEST_DONE, halv::WParam(m_symbols.size()), 0);
    return true;
}

void CSymbolRequest::OnResultLine(const QString& line)
{
    if (IsEnd(line) || line.size() <= 4)
        return;
    // A short line gives empty texts for what it lacks, so the three arrays
    // stay row for row.
    const QStringList tokens = Tokens(line);
    // The newest line becomes row 0. Token 2 is not kept; the description is the fourth token.
    m_symbols.prepend(tokens.value(0));
    m_marketCodes.prepend(tokens.value(1));
    m_descriptions.prepend(tokens.value(3));
}

void CSymbolRequest::OnErrorLine(const QString& line)
{
    if (IsEnd(line) || line.size() <= 4)
        return;
    const QStringList tokens = Tokens(line);
    // The message is the line's second token; the empty market code keeps the lists equally long.
    m_symbols.append(QStringLiteral("ERROR"));
    m_marketCodes.append(QString());
    m_descriptions.append(tokens.value(1));
}
