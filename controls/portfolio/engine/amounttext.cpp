#include "controls/portfolio/engine/amounttext.h"

#include "controls/portfolio/engine/portfolioconstants.h"

#include <cmath>
#include <cstdlib>

namespace halv {

QString FormatAmount(double value, int decimals)
{
    if (!(std::fabs(value) >= 0.005)) // NaN too
        return decimals == 4 ? QStringLiteral("0.0000") : QStringLiteral("0.00");
    return QString::number(value, 'f', decimals);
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

QString FormatTransDate(const OleDateTime& date)
{
    return date.FormatQ(portfolio::kDateFormat);
}

double ReadAmount(const QString& text)
{
    // "nan" and "inf" read as numbers too; in a file they are damage.
    const double value = std::atof(text.toLatin1().constData());
    return std::isfinite(value) ? value : 0.0;
}

} // namespace halv
