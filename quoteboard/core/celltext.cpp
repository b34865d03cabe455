/*
 * Turns one member of a quote or fundamentals record into the text of its cell. QuoteCellText and
 * FundamentalCellText check the row, look up its catalogue definition and pass both to CellText,
 * which picks a rule from the member's type and the definition's kind; a pair that does not fit
 * gives an empty text. stateOut is written only for kinds that report a change state, so the
 * caller must give it a value beforehand. CellText's result is cut to qb::kMaxCellText characters.
 */
#include "quoteboard/core/celltext.h"

#include "outside/corewell/corewell.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/valuetext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace halv {

namespace {

constexpr int kFraction256Code = 10;
constexpr int kFraction256 = 256;
constexpr int kLastDecimalCode = 20;
constexpr QChar kTickUp(0xAD), kTickDown(0xAF), kTickSame(0xB7);

// Catalogue formats are our own constants, never outside text.
QString PrintWithPrecision(std::string_view format, int precision, double value)
{
    // A string_view need not end in a zero byte, which asprintf relies on; the QByteArray copy
    // adds one.
    const QByteArray f(format.data(), qsizetype(format.size()));
    // The "*" in the format takes the precision as an int argument ahead of the value, so only
    // formats with a "*" may come here. The others go through Print.
    return QString::asprintf(f.constData(), std::clamp(precision, 0, kLastDecimalCode), value);
}

template <class T>
QString Print(std::string_view format, T value)
{
    const QByteArray f(format.data(), qsizetype(format.size()));
    return QString::asprintf(f.constData(), value);
}

// Kind 4: the digits by display code, the format deciding "%" and "+".
QString PriceCell(std::string_view format, int precision, double value, int exchangeCode,
                  bool useExchangeFormatting)
{
    const QString shape = PrintWithPrecision(format, precision, value);
    // Without exchange formatting the column's precision becomes a decimal code: 2 gives 12, two
    // decimals, while 0 gives code 0, the whole part. A precision above 10 passes code 20 and so
    // ends in the "%g" form.
    const int code = useExchangeFormatting ? exchangeCode : (precision == 0 ? 0 : 10 + precision);
    QString text = FormatPriceText(value, code);
    if (shape.endsWith(QLatin1Char('%')))
        text += QLatin1Char('%');
    // FormatPriceText knows nothing of the catalogue format, so the plus is taken over from the
    // printed shape. An exact zero stays unsigned, but 0.004 at two decimals shows "+0.00".
    if (value != 0.0 && shape.startsWith(QLatin1Char('+')))
        text.prepend(QLatin1Char('+'));
    return text;
}

template <class Rec>
QString CellText(const sColumnDef<Rec>& def, const Rec& rec, int precision, int* stateOut,
                 bool useExchangeFormatting, int exchangeCode)
{
    auto setState = [stateOut](int s) {
        if (stateOut)
            *stateOut = s;
    };
    const std::string_view f = def.format;
    // The variant holds pointers to members of different types. The lambda is compiled once for
    // each, and the constexpr branches keep only the code that suits that type; the stated QString
    // return type lets every branch return {}.
    return std::visit(
        [&](auto member) -> QString {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) {
                return {};
            } else {
                const auto& m = rec.*member;
                using V = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<V, sQuoteText>) {
                    const QString text = qb::Text(m.value);
                    if (def.kind == kKindText) {
                        setState(m.state);
                        return def.name == qb::kTickTrendName ? TickTrendText(text) : text;
                    }
                    if (def.kind == kKindMessage)
                        return MessageContentsText(text);
                    return {};
                } else if constexpr (std::is_same_v<V, sQuoteDate> || std::is_same_v<V, sQuoteRatioDate>) {
                    const sQuoteDate* date = nullptr;
                    if constexpr (std::is_same_v<V, sQuoteDate>)
                        date = &m;
                    else
                        date = &m.date;
                    if (def.kind == kKindDate)
                        return date->state == kQuoteNeverSet ? QString() : date->value.FormatQ(f);
                    if constexpr (std::is_same_v<V, sQuoteRatioDate>) {
                        // The ratio has no state: the date that came with it decides.
                        if (def.kind == kKindDouble)
                            return date->state == kQuoteNeverSet ? QString()
                                                                 : PrintWithPrecision(f, precision, m.ratio);
                    }
                    return {};
                } else {
                    if (m.state == kQuoteNeverSet) {
                        // A value never set shows nothing, yet these kinds still report that
                        // state, so the caller can tell it from a kind without one.
                        if (def.kind == kKindPrice || def.kind == kKindInt || def.kind == kKindCount
                            || def.kind == kKindUnsignedZero)
                            setState(m.state);
                        return {};
                    }
                    if constexpr (std::is_same_v<V, sQuoteValue>) {
                        switch (def.kind) {
                        case kKindDouble:
                            return PrintWithPrecision(f, precision, m.value);
                        case kKindPrice:
                            setState(m.state);
                            return PriceCell(f, precision, m.value, exchangeCode, useExchangeFormatting);
                        case kKindUnsignedZero: {
                            setState(m.state);
                            QString t = PrintWithPrecision(f, precision, m.value);
                            // Covers negative zero too: "+0.00%" and "-0.00%" both become "0.00%".
                            // A small value such as -0.001 is not zero and keeps its sign.
                            if (m.value == 0.0 && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))))
                                t.remove(0, 1);
                            return t;
                        }
                        case kKindFixed:
                            // This kind's format carries its own number of decimals, as "%0.4lf"
                            // does, so the column's precision has no effect.
                            return Print(f, m.value);
                        default:
                            return {};
                        }
                    } else if constexpr (std::is_same_v<V, sQuoteInt>) {
                        if (def.kind != kKindInt)
                            return {};
                        setState(m.state);
                        return Print(f, m.value);
                    } else if constexpr (std::is_same_v<V, sQuoteCount>) {
                        if (def.kind != kKindCount)
                            return {};
                        setState(m.state);
                        // The cast matches the "%llu" of the count rows; a variadic call does not
                        // convert the argument to what the format expects.
                        return Print(f, static_cast<unsigned long long>(m.value));
                    } else {
                        return {};
                    }
                }
            }
        },
        def.member);
}

} // namespace

QString FormatPriceText(double value, int code)
{
    // Infinity and NaN do not go to the fraction text; with the same code they fall through to the
    // "%g" form below.
    if (code == kFraction256Code && std::isfinite(value))
        return Corewell::FractionText(value, kFraction256);
    // Corewell's codes 0 to 9 and 11 to 20 are ours; beyond, plain "%g".
    if (code < 0 || code == kFraction256Code || code > kLastDecimalCode)
        return Corewell::FormatPrice(value, -1);
    return Corewell::FormatPrice(value, code);
}

QString MessageContentsText(const QString& contents)
{
    // The summary marker is a whole word and must not be spelt out letter by letter.
    if (contents == qb::Text(qb::kSummary))
        return contents;
    QStringList words;
    // Walks from the end, so "Cba" gives "ASK/BID/TRADE". Case matters: "C" is a trade, "c" the
    // close. An unknown letter stays as it is.
    for (qsizetype i = contents.size() - 1; i >= 0; --i) {
        switch (contents[i].unicode()) {
        case 'C': words << QStringLiteral("TRADE"); break;
        case 'E': words << QStringLiteral("EXTENDED TRADE"); break;
        case 'O': words << QStringLiteral("OTHER TRADE"); break;
        case 'a': words << QStringLiteral("ASK"); break;
        case 'b': words << QStringLiteral("BID"); break;
        case 'c': words << QStringLiteral("CLOSE"); break;
        case 'h': words << QStringLiteral("HIGH"); break;
        case 'l': words << QStringLiteral("LOW"); break;
        case 'o': words << QStringLiteral("OPEN"); break;
        case 's': words << QStringLiteral("SETTLEMENT"); break;
        default: words << QString(contents[i]); break;
        }
    }
    return words.join(QLatin1Char('/'));
}

QString TickTrendText(const QString& marks)
{
    QString text = marks;
    for (QChar& c : text) {
        if (c == QLatin1Char('+'))
            c = kTickUp;
        else if (c == QLatin1Char('-'))
            c = kTickDown;
        else if (c == QLatin1Char('.'))
            c = kTickSame;
    }
    return text;
}

QString QuoteCellText(const sQuoteRec& rec, int row, int precision, int* stateOut, bool useExchangeFormatting)
{
    if (row < 0 || row >= qb::kQuoteCatalogRows)
        return {};
    const sQuoteColumnDef& def = ColumnCatalog[size_t(row)];
    // An unknown symbol shows the notice in its Symbol cell; stateOut is left untouched on this
    // path.
    if (def.name == qb::kSymbolName && rec.statusText.value == qb::kNotFound)
        return qb::Text(qb::kNotFound);
    return CellText(def, rec, precision, stateOut, useExchangeFormatting, rec.fractionDisplayCode.value)
        .left(qb::kMaxCellText);
}

QString FundamentalCellText(const sFundamentalRec& rec, int row, int precision, int* stateOut,
                            bool useExchangeFormatting)
{
    if (row < 0 || row >= qb::kFundamentalCatalogRows)
        return {};
    return CellText(FundamentalColumnCatalog[size_t(row)], rec, precision, stateOut, useExchangeFormatting,
                    rec.value38.value)
        .left(qb::kMaxCellText);
}

} // namespace halv
