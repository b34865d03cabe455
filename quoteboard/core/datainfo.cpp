/*
 * Maps column names to a default number of decimals. The constructor fills the table from two name
 * lists, one for four decimals and one for two; PrecisionOf cleans the name and falls back to a
 * default where Lookup finds nothing.
 */
#include "quoteboard/core/datainfo.h"

#include "quoteboard/core/quoteboardconstants.h"

namespace halv {

CDataInfo::CDataInfo()
{
    static const char* const four[] = {"Ask", "Bid", "Change", "Open", "Close", "High", "Last", "Low",
                                       "ET Change", "ET Diff", "ET Last", "52wk High", "52wk Low",
                                       "Cal High", "Cal Low", "Hist Vol", "MRT Price"};
    static const char* const two[] = {"% Chg", "7day Yield", "Range", "Settle", "Spread", "Strike",
                                      "5yr Growth %", "Beta", "EPS", "Div Amt", "Div Rate", "Div Yield",
                                      "Est EPS", "P/E", "% Held", "Assets", "Liabilities", "Split1 Ratio",
                                      "Split2 Ratio", "ChgFrmOpn", "% OffAvgVol", "Volatility", "Ask Chg",
                                      "Bid Chg"};
    for (const char* name : four)
        m_precision.insert(QString::fromLatin1(name), 4);
    for (const char* name : two)
        m_precision.insert(QString::fromLatin1(name), 2);
}

std::optional<int> CDataInfo::Lookup(const QString& name) const
{
    const auto it = m_precision.constFind(name);
    if (it == m_precision.constEnd())
        return std::nullopt;
    return *it;
}

int CDataInfo::PrecisionOf(const QString& name) const
{
    // Blanks are cut from the end only, so "Ask " finds "Ask" and gives 4, while " Ask" is not
    // found and gets the default. A name of blanks alone becomes empty.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] == QLatin1Char(' '))
        --end;
    return Lookup(name.left(end)).value_or(qb::kDefaultPrecision);
}

} // namespace halv
