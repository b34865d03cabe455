#include "controls/portfolio/engine/quotelines.h"

#include "controls/portfolio/engine/portfolioconstants.h"

#include "controls/pricetext/pricetext.h"
#include "feedwire/feedvalue.h"

#include <QStringList>

#include <cmath>

namespace halv::portfolio {

bool ParseQuoteLine(std::string_view line, QString& symbol, QString& price)
{
    if (line.empty() || (line[0] != 'Q' && line[0] != 'P'))
        return false;
    std::string_view fields[4];
    int count = 0;
    std::size_t at = 0;
    while (count < 4) {
        const std::size_t comma = line.find(',', at);
        fields[count++] = line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    if (count < 4)
        return false;
    symbol = QString::fromLatin1(fields[1].data(), qsizetype(fields[1].size()));
    std::string_view last = fields[3];
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n'))
        last.remove_suffix(1);
    price = PadLastPrice(QString::fromLatin1(last.data(), qsizetype(last.size())));
    return true;
}

bool IsMarketPrice(const QString& price)
{
    // A price text the lists can show: digits, a point, a fraction. Zero
    // and below are prices too: a spread trades there.
    CPriceText text(price);
    if (!text.HasValue() || text.Classify(price) == CPriceText::kInvalid)
        return false;
    return IsFeedPrice(text.Value());
}

QString PadLastPrice(const QString& price)
{
    // A fraction ("12 1/2") has no decimals to pad: a point would make it
    // no price.
    if (price.isEmpty() || price.contains(QLatin1Char('/')))
        return price;
    const qsizetype dot = price.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return price + QStringLiteral(".0000");
    QString out = price;
    for (qsizetype decimals = out.size() - dot - 1; decimals < 4; ++decimals)
        out += QLatin1Char('0');
    return out;
}

QString CheckedSymbolsText(std::string_view line)
{
    const bool invalid = line.substr(0, 3) == "r99";
    if (!invalid && line.substr(0, 3) != "r98")
        return {};
    std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.remove_suffix(1);
    const QStringList symbols =
        QString::fromLatin1(rest.data(), qsizetype(rest.size())).split(QChar(5), Qt::SkipEmptyParts);
    // A list that names no symbol has nothing to tell.
    if (symbols.isEmpty())
        return {};
    return (invalid ? kInvalidSymbolsText : kNoRightsSymbolsText).arg(symbols.join(QStringLiteral(", ")));
}

} // namespace halv::portfolio
