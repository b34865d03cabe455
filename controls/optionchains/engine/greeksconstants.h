/*
 * Gives the greeks' settings page, calculator, status bar and computed columns their shared names
 * and numbers. The column start leans on the catalogue's order and is checked when compiling.
 * Several texts are printf formats, so their conversions must agree in order and type with the
 * arguments of the code that fills them, such as CGreeksStatus and CGreeksCalcInput.
 */
#pragma once

// The greeks' fixed texts, ids and numbers: the chain's computed columns,
// the status texts, the greeks settings page and the greeks calculator.

#include "controls/optionchains/engine/optionchainsconstants.h"

#include <array>
#include <limits>

namespace halv::optionchains {

// The eight computed columns start at "Delta" in the catalogue.
inline constexpr int kFirstGreeksColumn = 15;
// Indexes 15 and 22 must be "Delta" and "Diff (FairValue - Last)". First letters are compared, so
// moving the whole block by one place stops the build: index 15 would then hold "Open" or "Gamma".
static_assert(kCatalogue[kFirstGreeksColumn][0] == 'D' && kCatalogue[kFirstGreeksColumn + 7][0] == 'D');

inline constexpr double kDaysInYear = 365.0;
inline constexpr double kTradingDaysInYear = 253.0;
inline constexpr double kWeeksInYear = 52.0;

// "UseBidAskMeanPrice" choices.
inline constexpr const char* kPriceLast = kDefaultPriceChoice;
// These are arrays while kPriceLast is a pointer, so sizeof gives a text length here but not
// there.
inline constexpr char kPriceBid[] = "Bid";
inline constexpr char kPriceAsk[] = "Ask";
inline constexpr char kPriceMean[] = "Mean";

// Status bar.
inline constexpr char kCalculatingGreeks[] = "Calculating Greeks...";
// Filled by CGreeksStatus::CountsText with calls, puts, the passing text and the alert count, in
// that order.
inline constexpr char kStatusCountsFormat[] = "%d Calls %d Puts %s %d Enabled Alerts";
// Volatility comes before the rate. Both are doubles, so swapped arguments would compile and show
// the wrong figures under each label.
inline constexpr char kStatusGreeksFormat[] = "Greeks %s Volatility: %.4f Interest Rate: %.4f %s";
inline constexpr char kModeOnRequest[] = "on request";
inline constexpr char kModeAlways[] = "always";
// The minutes go in as text, not as a number, hence %s.
inline constexpr char kModeTimerFormat[] = "every %s minute(s)";
inline constexpr char kAmericanStyleText[] = "Amer. Style";
inline constexpr char kEuropeanStyleText[] = "Euro. Style";
inline constexpr int kMillisecondsPerMinute = 60000;
// Keeps minutes times 60000 within an int: with a 32-bit int the limit is 35791, giving 2147460000
// ms, while 35792 would overflow.
inline constexpr int kMaxGreeksTimerMinutes = std::numeric_limits<int>::max() / kMillisecondsPerMinute;

// The greeks settings page (template 210).
inline constexpr char kGreeksPageCaption[] = "Greeks";
inline constexpr int IDC_GREEKS_ON_REQUEST = 255;
inline constexpr int IDC_GREEKS_ALWAYS = 256;
inline constexpr int IDC_GREEKS_TIMER = 259;
inline constexpr int IDC_GREEKS_MINUTES = 260;
inline constexpr int IDC_INTEREST_RATE = 250;
inline constexpr int IDC_GREEKS_VOLATILITY = 251;
inline constexpr int IDC_AMERICAN_STYLE = 261;
inline constexpr int IDC_EUROPEAN_STYLE = 262;
inline constexpr int IDC_365_DAYS = 263;
inline constexpr int IDC_253_DAYS = 264;
inline constexpr int IDC_USE_LAST = 272;
inline constexpr int IDC_USE_BID = 269;
inline constexpr int IDC_USE_ASK = 270;
inline constexpr int IDC_USE_MEAN = 271;
inline constexpr char kRateRequired[] = "Interest rate required.";
// By their texts the rate and the volatility may be 0, but the minutes may not.
inline constexpr char kRateNotPositive[] = "Interest rate not greater than or equal to \"0\".";
inline constexpr char kVolatilityNotPositive[] = "Historical volatility not greater than or equal to \"0\".";
inline constexpr char kMinutesNotPositive[] = "Minute value not greater than \"0\".";

// The greeks calculator (template 211).
inline constexpr char kGreeksCalcCaption[] = "Greeks Calculator";
inline constexpr int IDC_CALC_DAYS_IN_YEAR = 265;
inline constexpr int IDC_CALC_STYLE = 1025;
inline constexpr int IDC_CALC_CALL_PUT = 1021;
inline constexpr int IDC_CALC_STOCK_PRICE = 1005;
inline constexpr int IDC_CALC_STRIKE = 1008;
// The same number as IDC_INTEREST_RATE on the settings page, so a lookup by id must start from the
// right window.
inline constexpr int IDC_CALC_RATE = 250;
inline constexpr int IDC_CALC_VOLATILITY = 1010;
inline constexpr int IDC_CALC_DAYS = 1011;
inline constexpr int IDC_CALC_OPTION_PRICE = 1022;
inline constexpr int IDC_CALC_FAIR_VALUE = 1020;
inline constexpr int IDC_CALC_DELTA = 1012;
inline constexpr int IDC_CALC_GAMMA = 1016;
inline constexpr int IDC_CALC_THETA = 1017;
inline constexpr int IDC_CALC_VEGA = 1018;
inline constexpr int IDC_CALC_RHO = 1019;
inline constexpr int IDC_CALC_IMPLIED_VOLATILITY = 266;
inline constexpr int IDC_CALC_CALCULATE = 1013;
inline constexpr int ID_DISPLAY_GREEKS_CALCULATOR = 32881;
// Four decimals, like the calculator's outputs.
inline constexpr char kZeroVolatilityText[] = "0.0000";
// CGreeksCalcInput::Read gives one of these when the field is empty or blank, and one of the
// invalid texts further down when something was typed but refused.
inline constexpr char kMissingDays[] = "Missing Greeks Input Data: Days To Maturity";
inline constexpr char kMissingRate[] = "Missing Greeks Input Data: Interest Rate";
inline constexpr char kMissingOptionPrice[] = "Missing Greeks Input Data: Option Price";
inline constexpr char kMissingStockPrice[] = "Missing Greeks Input Data: Stock Price";
inline constexpr char kMissingStrike[] = "Missing Greeks Input Data: Strike Price";
inline constexpr char kMissingVolatility[] = "Missing or Invalid Greeks Input Data: Historical Volatility";
// Inputs that are there but no value the model can take.
inline constexpr char kInvalidDaysFormat[] = "Invalid Greeks Input Data: Days To Maturity (whole days, 1 to %d)";
// %.0f takes a double and shows no decimals, so a limit such as 0.5 could not be told from a whole
// number.
inline constexpr char kInvalidRateFormat[] = "Invalid Greeks Input Data: Interest Rate (0 to %.0f)";
inline constexpr char kInvalidOptionPrice[] = "Invalid Greeks Input Data: Option Price (a price, 0 or more)";
inline constexpr char kInvalidStockPrice[] = "Invalid Greeks Input Data: Stock Price (a price above 0)";
inline constexpr char kInvalidStrike[] = "Invalid Greeks Input Data: Strike Price (a price above 0)";
// The limit goes in as a double: 1000.0 reads "up to 1000".
inline constexpr char kInvalidVolatilityFormat[] =
    "Missing or Invalid Greeks Input Data: Historical Volatility (above 0, up to %.0f)";

} // namespace halv::optionchains
