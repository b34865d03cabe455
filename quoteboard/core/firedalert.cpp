/*
 * Reads a fired alert from its comma-separated text and builds the notice and the subject line
 * from the result. Parse fills the fields by their place in the text; the other methods only read
 * them. A news alert is told by its field name and gets a shorter text without values.
 */
#include "quoteboard/core/firedalert.h"

#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include "feedwire/suiteconstants.h"
#include "platform/leadingnumber.h"

#include <QLocale>

#include <cstdlib>

namespace halv {

namespace {
QString Lf(double v)
{
    return QString::number(v, 'f', 6);
}
} // namespace

FiredAlert FiredAlert::Parse(const QString& text)
{
    const QStringList f = text.split(QLatin1Char(','));
    // A text with fewer fields than expected reads as if the rest were empty, so the integer
    // fields become 0 and the flags false.
    auto at = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    auto num = [&at](int i) { return Atof(at(i)); };
    FiredAlert a;
    a.operationText = at(0);
    a.symbol = at(1);
    a.value = num(2);
    a.last = num(3);
    a.bid = num(4);
    a.ask = num(5);
    a.threshold = num(6);
    a.fieldName = at(7);
    a.sound = at(8).toInt();
    a.repeatSound = at(9).toInt() != 0;
    a.sendEmail = at(10).toInt() != 0;
    a.omitEmailBody = at(11).toInt() != 0;
    a.soundFile = at(12);
    a.emailAddress = at(13);
    a.index = at(14).toInt();
    a.otherThresholds = at(15);
    return a;
}

bool FiredAlert::IsNews() const
{
    return fieldName == qb::Text(qb::kNewsName);
}

std::vector<double> FiredAlert::OtherThresholds() const
{
    // Each value is followed by "-"; a negative one also begins with "-".
    std::vector<double> out;
    const QByteArray text = otherThresholds.toLatin1();
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end) {
        size_t used = 0;
        // For "1.500000--2.000000-" the first pass reads 1.5 and skips one "-"; the next "-" then
        // belongs to the number, giving -2. Skipping more than one would lose the sign.
        const double v = Strtod(std::string_view(p, size_t(end - p)), &used);
        // Without progress the loop would never end, so text that is no number ends the list with
        // the values read so far.
        if (used == 0)
            break;
        out.push_back(v);
        p += used;
        if (p < end && *p == '-')
            ++p;
    }
    return out;
}

QString FiredAlert::NoticeText(const QDateTime& firedAt) const
{
    const QString time = QStringLiteral("Fired on %1.\r\n\r\n")
                             .arg(QLocale::c().toString(firedAt, QStringLiteral("MMMM dd 'at' HH:mm")));
    // The texts go into one arg call, which replaces all markers in a single pass, so a "%" and
    // digit within a symbol are not taken for a marker.
    if (IsNews())
        return QStringLiteral("The symbol \"%1\" received a news story.\r\n\r\n%2").arg(symbol, time);
    return QStringLiteral("The symbol \"%1\" received a value of \"%2\" for field \"%3\" ").arg(symbol, Lf(value), fieldName)
        + QStringLiteral("which is %1 your alert of \"%2.\"\r\n\r\n").arg(operationText, Lf(threshold)) + time
        + QStringLiteral("Bid: %1\r\nAsk: %2\r\nLast: %3").arg(Lf(bid), Lf(ask), Lf(last));
}

QString FiredAlert::Subject() const
{
    const QString product = QString::fromLatin1(kProductName);
    if (IsNews())
        return QStringLiteral("%1 alert: %2 News").arg(product, symbol);
    return QStringLiteral("%1 alert: %2 %3 = %4").arg(product, symbol, fieldName, Lf(value));
}

} // namespace halv
