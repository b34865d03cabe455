/*
 * Holds three fixed id-to-name tables and turns them into the comma-separated text a client asks
 * for by command. Each table is a function-local static, built on the first call and not changed
 * afterwards, so references and views into it stay valid until the program exits. Both market
 * lookups and the SLM reply read the same table, so a row added there shows up in all three.
 */
#include "nyrolink/lookuptables.h"

namespace nyro {

// Row order is the order of the lines in the SLM reply. The lookups compare the code field and not
// the position, so rows may be reordered without changing an id.
const std::vector<LookupTables::Entry>& LookupTables::listedMarkets()
{
    // extra1: asset class, extra2: delay in minutes.
    static const std::vector<Entry> t = {
        {market::OTC, "OTC", "Over The Counter", "EQUITY", "0"},
        {market::OTCBB, "OTCBB", "OTC Bulletin Board", "EQUITY", "0"},
        {market::PINK, "PINK", "Pink Sheets", "EQUITY", "0"},
        {market::NMS, "NMS", "Nasdaq National Market", "EQUITY", "0"},
        {market::NASDAQ, "NASDAQ", "Nasdaq Stock Market", "EQUITY", "0"},
        {market::NYSEALT, "NYSEALT", "NYSE Alternext", "EQUITY", "0"},
        {market::NYSE, "NYSE", "New York Stock Exchange", "EQUITY", "0"},
        {market::CHX, "CHX", "Chicago Stock Exchange", "REGIONAL", "0"},
        {market::PSE, "PSE", "Pacific Stock Exchange", "REGIONAL", "0"},
        {market::BSE, "BSE", "Boston Stock Exchange", "REGIONAL", "0"},
        {market::PHLX, "PHLX", "Philadelphia Stock Exchange", "REGIONAL", "0"},
        {market::CSE, "CSE", "Cincinnati Stock Exchange", "REGIONAL", "0"},
        {market::CBOE, "CBOE", "Chicago Board Options Exchange", "OPTION", "0"},
        {market::OPRA, "OPRA", "Options Price Reporting Authority", "OPTION", "0"},
        {market::CME, "CME", "Chicago Mercantile Exchange", "FUTURE", "10"},
        {market::CBOT, "CBOT", "Chicago Board Of Trade", "FUTURE", "10"},
        {market::NYMEX, "NYMEX", "New York Mercantile Exchange", "FUTURE", "30"},
        {market::COMEX, "COMEX", "Commodity Exchange", "FUTURE", "30"},
        {market::INDEX, "INDEX", "Indices", "INDEX", "0"},
        {market::MUTUAL, "MUTUAL", "Mutual Funds", "FUND", "0"},
        {market::MONEY, "MONEY", "Money Market Funds", "FUND", "0"},
        {market::ISE, "ISE", "International Securities Exchange", "OPTION", "0"},
        {market::TSX, "TSX", "Toronto Stock Exchange", "EQUITY", "15"},
    };
    return t;
}

const std::vector<LookupTables::Entry>& LookupTables::securityTypes()
{
    // The two extra fields are empty in these rows, so reply must keep this table to three fields:
    // five would end each line in two bare commas.
    static const std::vector<Entry> t = {
        {sectype::EQUITY, "EQUITY", "Equity", {}, {}},
        {sectype::IEOPTION, "IEOPTION", "Index/Equity Option", {}, {}},
        {sectype::MUTUAL, "MUTUAL", "Mutual Fund", {}, {}},
        {sectype::MONEY, "MONEY", "Money Market Fund", {}, {}},
        {sectype::BONDS, "BONDS", "Bond", {}, {}},
        {sectype::INDEX, "INDEX", "Index", {}, {}},
        {sectype::MKTSTATS, "MKTSTATS", "Market Statistic", {}, {}},
        {sectype::FUTURE, "FUTURE", "Future", {}, {}},
        {sectype::FOPTION, "FOPTION", "Future Option", {}, {}},
        {sectype::SPREAD, "SPREAD", "Future Spread", {}, {}},
    };
    return t;
}

const std::vector<LookupTables::Entry>& LookupTables::tradeConditions()
{
    // The market engine writes these same numbers into a trade's conditions, such as 14 for an odd
    // lot and 20 for a settlement. It packs up to four of them into one int, eight bits each, so a
    // code has to fit in one byte.
    static const std::vector<Entry> t = {
        {1, "REGULAR", "Normal Trade", {}, {}},
        {2, "ACQ", "Acquisition", {}, {}},
        {3, "CASHM", "Cash Only Market", {}, {}},
        {4, "AVGPRI", "Average Price Trade", {}, {}},
        {5, "CASH", "Cash Trade", {}, {}},
        {6, "NEXTDAY", "Next Day Market", {}, {}},
        {7, "BUNCHED", "Bunched Trade", {}, {}},
        {8, "DIST", "Distribution", {}, {}},
        {9, "INTERMKT", "Intermarket Sweep", {}, {}},
        {10, "OPEN", "Opening Trade", {}, {}},
        {11, "CLOSE", "Closing Trade", {}, {}},
        {12, "SOLDLAST", "Sold Last", {}, {}},
        {13, "SOLDOSEQ", "Sold Out Of Sequence", {}, {}},
        {14, "ODDLOT", "Odd Lot Trade", {}, {}},
        {15, "DERIVPRI", "Derivatively Priced", {}, {}},
        {16, "REOPEN", "Reopening Trade", {}, {}},
        {17, "SPLIT", "Split Trade", {}, {}},
        {18, "FORMT", "Extended Hours Trade", {}, {}},
        {19, "CORRECT", "Corrected Trade", {}, {}},
        {20, "SETTLE", "Settlement Price", {}, {}},
    };
    return t;
}

// The view points into the static table, not at a temporary, so callers may keep it after the
// call.
std::string_view LookupTables::marketName(int code)
{
    for (const auto& e : listedMarkets())
        if (e.code == code)
            return e.shortName;
    return {};
}

// The match is exact and case-sensitive: "NYSE" gives 7, "nyse" gives -1. Listed ids start at 1,
// so -1 cannot be mistaken for one.
int LookupTables::marketId(std::string_view shortName)
{
    for (const auto& e : listedMarkets())
        if (e.shortName == shortName)
            return e.code;
    return -1;
}

std::string LookupTables::reply(std::string_view command)
{
    const std::vector<Entry>* table = nullptr;
    bool fiveFields = false;
    if (command == "SLM") {
        table = &listedMarkets();
        fiveFields = true;
    } else if (command == "SST") {
        table = &securityTypes();
    } else if (command == "STC") {
        table = &tradeConditions();
    } else {
        // An unknown command gets an empty string without the end line, which tells it apart from
        // a served table.
        return {};
    }
    std::string out;
    // 48 bytes a row is only an estimate; longer rows make the string grow again but change
    // nothing in the reply.
    out.reserve(table->size() * 48);
    for (const auto& e : *table) {
        out += std::to_string(e.code);
        out += ',';
        out += e.shortName;
        out += ',';
        out += e.description;
        // A market row becomes "15,CME,Chicago Mercantile Exchange,FUTURE,10", while a security
        // type stops after its description, as in "1,EQUITY,Equity".
        if (fiveFields) {
            out += ',';
            out += e.extra1;
            out += ',';
            out += e.extra2;
        }
        out += '\n';
    }
    out += "!ENDMSG!,\n";
    return out;
}

} // namespace nyro
