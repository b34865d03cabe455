/*
 * Ties each level-1 feed field to a label, a grid cell and a display kind, and builds the field
 * selection text from that same list. The selection follows row order, so editing the table
 * changes the text as well. The formatter finds rows by feed name and then uses their cell and
 * kind, which makes the names keys that must match the feed's spelling exactly.
 */
#include "controls/snapquote/snapquotefieldtable.h"

#include <string>

namespace halv::snapquote {

// Rows at -1, -1 have no cell; the formatter reads their values by line position, 0 to 3, so these
// four must stay first and in this order. A true last member sends the field through a branch of
// FormatQuote chosen by name, so a rename must be made there too. kFieldCount must equal the
// number of rows: a larger count compiles but leaves blank rows at the end.
const std::array<SNAPQUOTE_FIELD, kFieldCount> SnapQuoteFieldTable = {{
    {"NotDisplayed", "Symbol", -1, -1, FieldKindText, false},
    {"NotDisplayed", "Fraction Display Code", -1, -1, FieldKindText, false},
    {"NotDisplayed", "Decimal Precision", -1, -1, FieldKindText, false},
    {"NotDisplayed", "Message Contents", -1, -1, FieldKindText, false},
    {"Change:", "Change", 1, 1, FieldKindChange, true},
    {"% Chg:", "Percent Change", 1, 3, FieldKindPercent, true},
    {"Last:", "Last", 2, 1, FieldKindPrice, true},
    {"ET Size:", "Extended Trade Size", 2, 3, FieldKindCount, false},
    {"Tick Trend:", "Tick", 3, 1, FieldKindTickTrend, true},
    {"Volume:", "Total Volume", 3, 3, FieldKindUnsigned, false},
    {"Bid:", "Bid", 4, 1, FieldKindPrice, false},
    {"Bid Size:", "Bid Size", 4, 3, FieldKindCount, false},
    {"Ask:", "Ask", 5, 1, FieldKindPrice, false},
    {"Ask Size:", "Ask Size", 5, 3, FieldKindCount, false},
    {"Open:", "Open", 6, 1, FieldKindPrice, false},
    {"Close:", "Close", 6, 3, FieldKindPrice, false},
    {"High:", "High", 7, 1, FieldKindPrice, false},
    {"Low:", "Low", 7, 3, FieldKindPrice, false},
    {"ET Time:", "Extended Trade Time", 8, 1, FieldKindText, false},
    {"Delay:", "Delay", 8, 3, FieldKindText, false},
    {"ChgFrmOpn:", "Change From Open", 9, 1, FieldKindChange, true},
    {"Volatility:", "Volatility", 9, 3, FieldKindText, true},
    {"Mkt Cap:", "Market Capitalization", 10, 1, FieldKindCount, false},
    {"% OffAvgVol:", "Percent Off Average Volume", 10, 3, FieldKindChange, true},
    {"Bid Chg:", "Bid Change", 11, 1, FieldKindChange, false},
    {"Ask Chg:", "Ask Change", 11, 3, FieldKindChange, false},
    {"Spread:", "Spread", 12, 1, FieldKindPrice, false},
    {"Range:", "Range", 12, 3, FieldKindPrice, false},
    {"ET Last:", "Extended Trade", 13, 1, FieldKindPrice, false},
    {"ET Change:", "Extended Trading Change", 13, 3, FieldKindChange, false},
    {"Restricted:", "Restricted Code", 14, 1, FieldKindText, false},
    {"ET Date:", "Extended Trade Date", 14, 3, FieldKindText, false},
    {"DaysToExp:", "Days to Expiration", 15, 3, FieldKindCount, false},
    {"Open Int:", "Open Interest", 16, 1, FieldKindCount, false},
    {"Mkt Center:", "Extended Trade Market Center", 16, 3, FieldKindText, true},
    {"Settle:", "Settle", 17, 1, FieldKindPrice, false},
    {"Settlement Date:", "Settlement Date", 17, 3, FieldKindText, false},
    {"Trades Today:", "Number of Trades Today", 18, 1, FieldKindCount, false},
    {"VWAP:", "VWAP", 18, 3, FieldKindPrice, false},
    {"Tick ID:", "TickID", 19, 1, FieldKindUnsigned, false},
    {"FSI:", "Financial Status Indicator", 19, 3, FieldKindText, false},
    {"Ask Time:", "Ask Time", 20, 1, FieldKindText, false},
    {"Bid Time:", "Bid Time", 20, 3, FieldKindText, false},
    {"Prev Vol:", "Previous Day Volume", 26, 1, FieldKindUnsigned, false},
    {"Open Range 1:", "Open Range 1", 38, 1, FieldKindPrice, false},
    {"Close Range 1:", "Close Range 1", 38, 3, FieldKindPrice, false},
    {"Open Range 2:", "Open Range 2", 39, 1, FieldKindPrice, false},
    {"Close Range 2:", "Close Range 2", 39, 3, FieldKindPrice, false},
}};

std::string_view SnapQuoteUpdateFields()
{
    // Built once, on the first call, and kept for the life of the process, because the returned
    // view points into this string.
    static const std::string joined = [] {
        std::string text;
        for (const SNAPQUOTE_FIELD& field : SnapQuoteFieldTable) {
            // The comma goes in before each name but the first, so none is left at either end.
            if (!text.empty())
                text += ',';
            text += field.feedName;
        }
        return text;
    }();
    return joined;
}

} // namespace halv::snapquote
