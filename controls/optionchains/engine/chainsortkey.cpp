/*
 * Orders two cell texts of a grid column. ChainKeyTypeOf picks a key type from the header, and
 * CompareChainCells reads both texts by that type and reduces the outcome to -1, 0 or 1.
 * ChainDateKey packs a date into one integer that sorts by year, then month, then day; the chain
 * filter compares dates by it too.
 */
#include "controls/optionchains/engine/chainsortkey.h"

#include "platform/leadingnumber.h"

#include <algorithm>
#include <array>

namespace halv::optionchains {

namespace {

constexpr std::array<const char*, 8> kWholeNumbers{"Tick Vol", "Volume",   "Open Int", "Days to Exp",
                                                   "Prev Vol", "A Size",   "B Size",   "Multiple Deliverable"};
constexpr std::array<const char*, 19> kDecimals{
    "Change", "Strike", "Bid",   "Ask",   "High",      "Low",               "Open",
    "Close",  "Last",   "Delta", "Gamma", "Theta",     "Vega",              "Rho",
    "FairValue", "ImpliedVolatility", "Diff (FairValue - Last)", "Settle", "Premium Multiplier"};
constexpr std::array<const char*, 2> kDates{"Exp Date", "Trade Date"};

template <std::size_t N>
bool listed(const std::array<const char*, N>& names, QStringView header)
{
    return std::any_of(names.begin(), names.end(),
                       [header](const char* name) { return header == QLatin1String(name); });
}

int sign(auto difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

double decimalOf(const QString& text)
{
    // Every plus sign is removed before reading, so "+0.25" reads as 0.25.
    if (!text.contains(u'+'))
        return Atof(text);
    QString bare = text;
    bare.remove(u'+');
    return Atof(bare);
}

int twoDigits(QStringView text, qsizetype at)
{
    return Atoi(text.mid(at, 2));
}

} // namespace

ChainKeyType ChainKeyTypeOf(QStringView header)
{
    if (listed(kWholeNumbers, header))
        return ChainKeyType::WholeNumber;
    if (listed(kDecimals, header))
        return ChainKeyType::Decimal;
    if (listed(kDates, header))
        return ChainKeyType::Date;
    return ChainKeyType::Text;
}

int ChainDateKey(QStringView text)
{
    // 8 is the length of "MM/DD/YY", the shortest form the reads below can take apart.
    if (text.size() < 8)
        return 0;
    int year = 0;
    // A slash five places from the end means a four-digit year: "01/05/2024" gives 20240105, while
    // "01/19/99" takes the other branch and gives 19990119.
    if (text.size() >= 10 && text[text.size() - 5] == u'/') {
        year = Atoi(text.right(4));
    } else {
        const int yy = Atoi(text.right(2));
        year = yy >= 90 ? 1900 + yy : 2000 + yy;
    }
    return year * 10000 + twoDigits(text, 0) * 100 + twoDigits(text, 3);
}

int CompareChainCells(ChainKeyType type, const QString& a, const QString& b)
{
    switch (type) {
    case ChainKeyType::WholeNumber:
        // Widened before subtracting, because 2000000000 less -2000000000 does not fit an int.
        return sign(Atoi(a) - static_cast<long long>(Atoi(b)));
    case ChainKeyType::Decimal:
        // Tested before reading, or an empty text would count as 0 and land after negative values.
        if (a.isEmpty())
            return -1;
        if (b.isEmpty())
            return 1;
        return sign(decimalOf(a) - decimalOf(b));
    case ChainKeyType::Date:
        if (a.isEmpty())
            return 1;
        if (b.isEmpty())
            return -1;
        // Date keys stay below 100000000, so an int holds their difference.
        return sign(ChainDateKey(a) - ChainDateKey(b));
    case ChainKeyType::Text:
        break;
    }
    // The comparison is case-sensitive, so "Z" comes before "a".
    return sign(a.compare(b));
}

} // namespace halv::optionchains
