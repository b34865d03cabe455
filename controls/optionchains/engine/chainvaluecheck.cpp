/*
 * Checks text fields against the kind of value each position should hold and blanks those that do
 * not fit. Clean walks the fields, asks the given function for the kind of each index and lets
 * Accepts judge the text. OfUpdateField and OfFundamentalField have the form Clean takes; the one
 * passed must match the message the fields came from, since each numbers its fields in its own
 * way.
 */
#include "controls/optionchains/engine/chainvaluecheck.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include "controls/pricetext/pricetext.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

#include <QDate>

#include <cmath>

namespace halv::optionchains {

namespace {

// "MM/DD/YYYY" or "MM/DD/YY" of a real day from 1900 on.
bool isDateText(QStringView text)
{
    // The length is tested first because the slash tests index into the text.
    if ((text.size() != 10 && text.size() != 8) || text[2] != u'/' || text[5] != u'/')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != 2 && i != 5 && !text[i].isDigit())
            return false;
    int year = Atoi(text.mid(6));
    if (text.size() == 8)
        year += year < 90 ? 2000 : 1900; // as the days to expiration count them
    // Digits in the right places are not enough: "02/30/2024" passes the tests above but is no
    // real day.
    const QDate day(year, Atoi(text.mid(0, 2)), Atoi(text.mid(3, 2)));
    return day.isValid() && IsFeedYear(year);
}

} // namespace

bool CChainValueCheck::ReadsAsPrice(QStringView text, double* value)
{
    if (ReadsAsFeedPrice(text, value))
        return true;
    // The fraction forms a price text reads; it refuses what is none. Two
    // numbers apart ("3 5") are no price, whatever a typed text may mean.
    text = text.trimmed();
    // A text such as "3 1/2" goes on to the price reader because of its slash.
    if (text.contains(u' ') && !text.contains(u'/'))
        return false;
    const CPriceText price(text);
    if (!price.HasValue() || !IsFeedPrice(price.Value()))
        return false;
    if (value)
        *value = price.Value();
    return true;
}

CChainValueCheck::Kind CChainValueCheck::OfUpdateField(int field)
{
    switch (field) {
    case kFieldChange:
        return Kind::Change;
    case kFieldLast: case kFieldHigh: case kFieldLow: case kFieldBid: case kFieldAsk:
    case kFieldOpen: case kFieldClose: case kFieldSettle:
        return Kind::Price;
    case kFieldVolume: case kFieldTradeSize: case kFieldBidSize: case kFieldAskSize: case kFieldOpenInterest:
    case kFieldPrevVolume:
        return Kind::Count;
    case kFieldTradeDate:
        return Kind::Date;
    case kFieldTradeTime:
        return Kind::Time;
    case kFieldTick: case kFieldDisplayCode:
        return Kind::Integer;
    default:
        // A field without a listed kind is let through unchecked.
        return Kind::Any;
    }
}

CChainValueCheck::Kind CChainValueCheck::OfFundamentalField(int field)
{
    switch (field) {
    case kFieldHistoricalVolatility: return Kind::Volatility;
    case kFieldExpiration: return Kind::Date;
    case kFieldStrike: return Kind::Price;
    case kFieldMultiplier: return Kind::Count;
    default: return Kind::Any;
    }
}

bool CChainValueCheck::Accepts(Kind kind, QStringView text)
{
    text = text.trimmed();
    // An empty field is accepted whatever its kind, so absent values are not counted as refused.
    if (text.isEmpty() || kind == Kind::Any)
        return true;
    switch (kind) {
    case Kind::Change:
        // A change may carry the unchanged mark anywhere in its text; without it the text must
        // read as a price.
        if (text.contains(QLatin1String(kUnchanged)))
            return true;
        [[fallthrough]];
    case Kind::Price: return ReadsAsPrice(text);
    case Kind::Volatility: {
        double value = 0.0;
        return ReadsAsPrice(text, &value) && value >= 0;
    }
    case Kind::Count: return ReadsAsFeedCount(text, kMaxFeedCount);
    case Kind::Integer: return ReadsAsFeedInteger(text);
    case Kind::Time: return ReadsAsFeedTime(text);
    case Kind::Date: return isDateText(text);
    case Kind::Any: break;
    }
    return true;
}

CChainValueCheck::Refused CChainValueCheck::Clean(std::vector<QStringView>& fields, Kind (*kindOf)(int))
{
    Refused refused;
    // Starts at 1, so field 0 is neither checked nor blanked.
    for (size_t f = 1; f < fields.size(); ++f) {
        if (Accepts(kindOf(int(f)), fields[f]))
            continue;
        // Only the first refused index is kept: with fields 3 and 7 refused, count is 2 and field
        // is 3.
        if (refused.count++ == 0)
            refused.field = int(f);
        // Blanked in place rather than removed, so the fields after it keep their indexes.
        fields[f] = QStringView();
    }
    return refused;
}

} // namespace halv::optionchains
