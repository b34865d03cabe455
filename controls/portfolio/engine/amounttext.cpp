#include "controls/portfolio/engine/amounttext.h"

#include "controls/portfolio/engine/portfolioconstants.h"
#include "platform/leadingnumber.h"

#include <QLocale>

#include <cmath>

namespace halv::portfolio {

namespace {

constexpr double kLargestFixedAmount = 1e15;

// value in fixed notation with up to maxDecimals decimals, at least four.
QString FixedWithDecimalsNeeded(double value, int maxDecimals)
{
    QString exact = QString::number(value, 'f', maxDecimals);
    while (exact.endsWith(QLatin1Char('0')) && exact.size() - exact.indexOf(QLatin1Char('.')) - 1 > 4)
        exact.chop(1);
    return exact;
}

// A rounded text of value where it reads back as value but for the last
// digits a double holds; else value whole, in fixed notation with at least
// minDecimals decimals.
QString TextThatReadsBack(const QString& rounded, double value, int minDecimals)
{
    if (!std::isfinite(value) || std::fabs(ReadAmount(rounded) - value) <= std::fabs(value) * 1e-12)
        return rounded;
    QString exact = QString::number(value, 'f', QLocale::FloatingPointShortest);
    qsizetype dot = exact.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        dot = exact.size();
        exact += QLatin1Char('.');
    }
    while (exact.size() - dot - 1 < minDecimals)
        exact += QLatin1Char('0');
    return exact;
}

} // namespace

QString FormatAmount(double value, int decimals)
{
    if (!(std::fabs(value) >= 0.005)) // NaN too
        return decimals == 4 ? QStringLiteral("0.0000") : QStringLiteral("0.00");
    // Past the digits a double holds, fixed notation only makes the text too
    // long for a file value to read back.
    if (std::fabs(value) >= kLargestFixedAmount)
        return QString::number(value, 'g', 17);
    return QString::number(value, 'f', decimals);
}

QString FormatCostBasis(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude >= 0.1 || value == 0.0)
        return FormatAmount(value, 4);
    int decimals = 4;
    while (decimals < 8 && magnitude < std::pow(10.0, 3 - decimals))
        ++decimals;
    return FixedWithDecimalsNeeded(value, decimals);
}

QString FormatShares(double shares)
{
    if (std::isfinite(shares) && std::fabs(shares) >= kLargestFixedAmount)
        return QString::number(shares, 'g', 17);
    return QString::asprintf("%.4f", shares);
}

QString SharesText(double shares)
{
    return TextThatReadsBack(FormatShares(shares), shares, 4);
}

QString MoneyText(double amount)
{
    return TextThatReadsBack(FormatAmount(amount, 2), amount, 2);
}

QString PositionText(double shares)
{
    if (!(shares > -2147483648.0 && shares < 2147483648.0))
        return QStringLiteral("0");
    const double whole = std::round(shares);
    if (std::fabs(shares - whole) <= std::fabs(shares) * 1e-12)
        return QString::number(static_cast<long long>(whole));
    return SharesText(shares);
}

double NormalizeAmountText(QString& text)
{
    int dots = 0;
    int minus = 0;
    bool digit = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++dots;
        else if (c == QLatin1Char('-'))
            ++minus;
        else if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else {
            digit = false;
            dots = 2;
            break;
        }
    }
    if (!digit || dots > 1 || minus > 1) {
        text = QStringLiteral("0.00");
        return 0.0;
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        text += QStringLiteral(".00");
    else
        for (qsizetype decimals = text.size() - dot - 1; decimals < 2; ++decimals)
            text += QLatin1Char('0');
    return ReadAmount(text);
}

QString StoredPriceText(const QString& typed, double value)
{
    const QString text = typed.trimmed();
    if (!text.isEmpty() && ReadAmount(text) == value)
        return text;
    if (!std::isfinite(value))
        return QStringLiteral("0.0000");
    // A fraction of 256ths needs eight decimals.
    return FixedWithDecimalsNeeded(value, 8);
}

QString StoredTotalText(double total)
{
    const QString text = FormatAmount(total, 4);
    // Four decimals, unless they would change the value by more than the
    // last digits a double holds (below 0.005 they would store zero).
    if (!std::isfinite(total) || std::fabs(ReadAmount(text) - total) <= std::fabs(total) * 1e-12)
        return text;
    // Shares of four decimals at prices of eight need twelve.
    return FixedWithDecimalsNeeded(total, 12);
}

std::optional<double> WholeAmount(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    std::size_t used = 0;
    const double number = Strtod(std::string_view(bytes.constData(), std::size_t(bytes.size())), &used);
    if (bytes.isEmpty() || used != std::size_t(bytes.size()) || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString KeptAmountText(const QString& read, double value, const QString& shown)
{
    const std::optional<double> number = WholeAmount(read);
    return number && *number == value ? read : shown;
}

int ReadCount(const QString& text)
{
    const double v = ReadAmount(text);
    return v < 1 ? 0 : v >= 2147483647.0 ? 2147483647 : int(v);
}

QString FormatTransDate(const OleDateTime& date)
{
    return date.FormatQ(portfolio::kDateFormat);
}

double ReadAmount(const QString& text)
{
    // "nan" and "inf" read as numbers too; in a file they are damage.
    const double value = Atof(QStringView(text));
    return std::isfinite(value) ? value : 0.0;
}

} // namespace halv::portfolio
