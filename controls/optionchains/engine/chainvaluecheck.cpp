#include "controls/optionchains/engine/chainvaluecheck.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

#include <QDate>

#include <cmath>

namespace halv::optionchains {

namespace {

QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

// Digits, a sign, a point, and the blank, slash and quote of fractions
// ("12 1/2", "101'16"): no letter, so no "nan", "inf" or exponent.
bool isPriceText(QStringView text)
{
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != u'.' && c != u'-' && c != u'+' && c != u' ' && c != u'/' && c != u'\'')
            return false;
    }
    return digit;
}

bool isCountText(QStringView text)
{
    // Eighteen digits stay below 2^63.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// "MM/DD/YYYY" or "MM/DD/YY" of a real day from 1900 on.
bool isDateText(QStringView text)
{
    if ((text.size() != 10 && text.size() != 8) || text[2] != u'/' || text[5] != u'/')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != 2 && i != 5 && !text[i].isDigit())
            return false;
    int year = Atoi(text.mid(6));
    if (text.size() == 8)
        year += year < 90 ? 2000 : 1900; // as the days to expiration count them
    const QDate day(year, Atoi(text.mid(0, 2)), Atoi(text.mid(3, 2)));
    return day.isValid() && IsFeedYear(year);
}

} // namespace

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
    default:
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
    text = trimmed(text);
    if (text.isEmpty() || kind == Kind::Any)
        return true;
    switch (kind) {
    case Kind::Change:
        if (text.contains(QLatin1String(kUnchanged)))
            return true;
        [[fallthrough]];
    case Kind::Price: {
        if (!isPriceText(text))
            return false;
        const double value = Atof(text);
        return IsFeedPrice(value);
    }
    case Kind::Volatility: {
        if (!isPriceText(text))
            return false;
        const double value = Atof(text);
        return IsFeedPrice(value) && value >= 0;
    }
    case Kind::Count: return isCountText(text);
    case Kind::Date: return isDateText(text);
    case Kind::Any: break;
    }
    return true;
}

CChainValueCheck::Refused CChainValueCheck::Clean(std::vector<QStringView>& fields, Kind (*kindOf)(int))
{
    Refused refused;
    for (size_t f = 1; f < fields.size(); ++f) {
        if (Accepts(kindOf(int(f)), fields[f]))
            continue;
        if (refused.count++ == 0)
            refused.field = int(f);
        fields[f] = QStringView();
    }
    return refused;
}

} // namespace halv::optionchains
