/*
 * Reads, compares and formats the ticker's number texts. CompareNumberTexts parses both texts and
 * turns their difference into a direction, which DirectionText maps to its display text.
 * GroupThousands and KeepDigits work on characters alone and never convert to a number, so they
 * cannot round.
 */
#include "controls/ticker/engine/tickernumbers.h"

#include "controls/ticker/engine/tickerconstants.h"
#include "platform/leadingnumber.h"

namespace halv::ticker {

namespace {

constexpr qsizetype kNumberChars = 11;
// Differences up to this size count as no move, so rounding in a fraction's division does not show
// as a tick up or down.
constexpr double kEpsilon = 0.000001;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits from pos on; the number read, pos past them.
double readDigits(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return Atof(QStringView(text).mid(start, pos - start));
}

} // namespace

// Walks the text once with pos and applies the sign last, so it covers whole and fraction alike:
// "-121 7/8" reads 121, 7 and 8 and gives -(121 + 0.875) = -121.875.
std::optional<double> TickerNumbers::ParseNumberText(const QString& full)
{
    const QString text = full.left(kNumberChars);
    qsizetype pos = 0;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    double sign = 1;
    if (pos < text.size() && text[pos] == QLatin1Char('-')) {
        sign = -1;
        ++pos;
    } else if (pos < text.size() && text[pos] == QLatin1Char('+')) {
        ++pos;
    }
    const qsizetype numberStart = pos;
    const double whole = readDigits(text, pos);
    // Plain or decimal number: read again from its first digit, this time with the point and what
    // follows it.
    if (pos == text.size() || text[pos] == QLatin1Char('.'))
        return sign * Atof(QStringView(text).mid(numberStart));
    if (text[pos] == QLatin1Char('/')) {
        ++pos;
        const double denominator = readDigits(text, pos);
        if (denominator == 0 || pos != text.size())
            return std::nullopt;
        return sign * whole / denominator;
    }
    if (text[pos] != QLatin1Char(' '))
        return std::nullopt;
    while (pos < text.size() && text[pos] == QLatin1Char(' '))
        ++pos;
    const double numerator = readDigits(text, pos);
    // No slash followed, so "121 7" and a text with trailing blanks both give 121.
    if (pos == text.size())
        return sign * whole;
    if (text[pos] != QLatin1Char('/'))
        return std::nullopt;
    ++pos;
    const double denominator = readDigits(text, pos);
    if (denominator == 0 || pos != text.size())
        return std::nullopt;
    return sign * (whole + numerator / denominator);
}

TickerNumbers::Direction TickerNumbers::CompareNumberTexts(const QString& newText, const QString& oldText)
{
    const auto now = ParseNumberText(newText.left(kNumberChars));
    const auto before = ParseNumberText(oldText.left(kNumberChars));
    if (!now || !before)
        return Same;
    if (*now > *before + kEpsilon)
        return Up;
    if (*before > *now + kEpsilon)
        return Down;
    return Same;
}

QString TickerNumbers::DirectionText(Direction direction)
{
    switch (direction) {
    case Up: return ticker::kUp;
    case Down: return ticker::kDown;
    case Same: break;
    }
    return ticker::kSame;
}

QString TickerNumbers::GroupThousands(const QString& text)
{
    if (text == QLatin1String("not found"))
        return text;
    QString body = text;
    QString tail;
    if (body.endsWith(QLatin1Char('Y'))) {
        body.chop(1);
        tail = QStringLiteral("Y");
    }
    QString out;
    int inGroup = 0;
    for (qsizetype i = body.size() - 1; i >= 0; --i) {
        // The comma goes in only when a fourth character follows, so "123" gets none in front and
        // "1234" becomes "1,234".
        if (inGroup == 3) {
            out.prepend(QLatin1Char(','));
            inGroup = 0;
        }
        out.prepend(body[i]);
        ++inGroup;
    }
    return out + tail;
}

QString TickerNumbers::KeepDigits(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    QString out;
    // The minus is looked for anywhere and put in front: "1,234-" gives "-1234".
    if (text.contains(QLatin1Char('-')))
        out += QLatin1Char('-');
    for (const QChar c : text)
        if (isDigit(c) || c == QLatin1Char('.'))
            out += c;
    return out;
}

} // namespace halv::ticker
