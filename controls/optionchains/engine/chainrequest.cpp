/*
 * Writes the request line for a chain and picks the status texts for its security type. Build
 * branches on the type, since each has its own leading word and set of fields, while the two text
 * methods share one table through find. A new type therefore needs both a branch in Build and a
 * row in the table.
 */
#include "controls/optionchains/engine/chainrequest.h"

#include "controls/optionchains/engine/chaincriteria.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

namespace halv::optionchains {

namespace {

struct TypeTexts {
    const char* type;
    const char* requesting;
    const char* noSymbols;
};

constexpr TypeTexts kTypes[] = {
    {kEquityOptions, "Requesting Index or Equity Option Symbols...", "No symbols found in Index or Equity Options..."},
    {kFutures, "Requesting Future Symbols...", "No symbols found in Futures..."},
    {kFuturesOptions, "Requesting Future Option Symbols...", "No symbols found in Future Options..."},
    {kFuturesSpreads, "Requesting Future Spread Symbols...", "No symbols found in Future Spreads..."},
};

// The result points into the constant table and so stays valid; it is null for an unlisted type,
// which callers must test.
const TypeTexts* find(const QString& type)
{
    for (const TypeTexts& t : kTypes) {
        if (type == QLatin1String(t.type))
            return &t;
    }
    return nullptr;
}

} // namespace

QByteArray CChainRequest::Build(const CChainCriteria& c, const QString& symbol)
{
    const QByteArray sym = symbol.toUpper().toLatin1();
    // With nearMonths off the count is sent as 0, whatever number nearMonthCount still holds.
    const QByteArray near = QByteArray::number(c.nearMonths ? c.nearMonthCount : 0);
    const QByteArray pc = c.callsPutsCode.toLatin1();
    const QByteArray months = c.monthCodes.toLatin1();
    const QByteArray years = c.yearDigits.toLatin1();
    QByteArray line;
    if (c.securityType == QLatin1String(kEquityOptions)) {
        // This type sends no years. Symbol "abc", codes "pc", months "AM", both flags off and a
        // zero filter give "CEO,ABC,pc,AM,0,F,0,0.000000,0.000000," before the line end.
        line = "CEO," + sym + ',' + pc + ',' + months + ',' + near + ',' + (c.binaryOptions ? "T" : "F") + ','
            + QByteArray::number(c.filterType) + ',' + QByteArray::number(c.filterValue1, 'f', 6) + ','
            + QByteArray::number(c.filterValue2, 'f', 6) + ',';
    } else if (c.securityType == QLatin1String(kFutures)) {
        // Futures, like the spreads below, send no calls and puts code.
        line = "CFU," + sym + ',' + months + ',' + years + ',' + near + ',';
    } else if (c.securityType == QLatin1String(kFuturesOptions)) {
        line = "CFO," + sym + ',' + pc + ',' + months + ',' + years + ',' + near + ',';
    } else if (c.securityType == QLatin1String(kFuturesSpreads)) {
        line = "CFS," + sym + ',' + months + ',' + years + ',' + near + ',';
    } else {
        // Returned without the CR LF, so an empty result can be told from a request.
        return {};
    }
    return line + "\r\n";
}

QString CChainRequest::RequestingText(const QString& securityType)
{
    const TypeTexts* t = find(securityType);
    return t ? QString::fromLatin1(t->requesting) : QString();
}

QString CChainRequest::NoSymbolsText(const QString& securityType)
{
    const TypeTexts* t = find(securityType);
    return t ? QString::fromLatin1(t->noSymbols) : QString();
}

} // namespace halv::optionchains
